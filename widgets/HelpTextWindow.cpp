/*
 * Opens the given file as text and shows its whole contents in a top-level label window with a
 * margin, the base background colour and the given font. If the file cannot be opened, a warning
 * box shows the file name and the error string, and construction stops early.
 */
#include "widgets/HelpTextWindow.h"

#include "widgets/VELOXMessageBox.h"
#include "widgets/font_as_stylesheet.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// The flags make the label a window with only minimize and close buttons.
HelpTextWindow::HelpTextWindow(QString const& title, QString const& fileName, QFont const& font,
                               QWidget* parent)
    : QLabel{parent, Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint}
{
    QFile source{fileName};
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        VELOXMessageBox::warning_message(this, tr("Help file error"),
                                         tr("Cannot open \"%1\" for reading").arg(fileName),
                                         tr("Error: %1").arg(source.errorString()),
                                         VELOXMessageBox::Ok, VELOXMessageBox::NoButton);
        // Returning here skips setting the title, margin, background and font, so the window stays
        // blank.
        return;
    }
    setText(QTextStream{&source}.readAll());
    setWindowTitle(QCoreApplication::applicationName() + " - " + title);
    setMargin(10);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setStyleSheet(font_as_stylesheet(font));
}
