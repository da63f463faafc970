/*
 * Provides static helpers on a QMessageBox subclass that show messages through
 * DialogPresenter::current(). show_message runs a modal box and returns the clicked standard
 * button. When DialogPresenter reports an unattended presenter and the box has at most one button,
 * it reports warnings and critical messages, leaves a non-modal box up and returns that button at
 * once. show_unattended keeps a static list of open boxes so the same message is not stacked.
 * add_buttons adds the buttons in flag order and chooses the default.
 */
#include "widgets/VELOXMessageBox.h"

#include "widgets/DialogPresenter.h"
#include "widgets/program_title.h"

#include <QApplication>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <utility>

VELOXMessageBox::VELOXMessageBox(QWidget* parent) : QMessageBox{parent}
{
    // This constructor takes its title from program_title, while the one below uses the
    // application name.
    setWindowTitle(program_title());
}

VELOXMessageBox::VELOXMessageBox(Icon icon, QString const& text, StandardButtons buttons,
                                 QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox{icon, QCoreApplication::applicationName(), text, buttons, parent, flags}
{
}

void VELOXMessageBox::about_message(QWidget* parent, QString const& text)
{
    VELOXMessageBox box{parent};
    box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box.setTextFormat(Qt::RichText);
    box.setText(text);
    box.addButton(Ok);
    DialogPresenter::current().run(box);
}

void VELOXMessageBox::about_Qt_message(QWidget* parent)
{
    VELOXMessageBox box{parent};
    // The logo image comes from Qt's own resources.
    box.setIconPixmap(QPixmap{QStringLiteral(":/qt-project.org/qmessagebox/images/qtlogo-64.png")});
    box.setTextFormat(Qt::RichText);
    box.setText(tr("<h3>About Qt</h3><p>This program uses Qt version %1.</p>").arg(qVersion()));
    box.setInformativeText(
        tr("<p>Qt is a C++ toolkit for cross-platform application development, available "
           "under commercial and open source licences (GNU LGPL version 3, GNU GPL version 2 "
           "or 3). See <a href=\"https://www.qt.io/licensing/\">qt.io/licensing</a>.</p>"
           "<p>Qt and the Qt logo are trademarks of The Qt Company Ltd.</p>"));
    box.addButton(Ok);
    DialogPresenter::current().run(box);
}

QMessageBox::StandardButton
VELOXMessageBox::show_message(Icon icon, QWidget* parent, QString const& text,
                              QString const& informative, QString const& detail,
                              StandardButtons buttons, StandardButton default_button)
{
    // A box of one button only tells something. While nobody at the station
    // waits for the work that raised it, it is left on the screen for the
    // operator and the work goes on as if it had been read.
    bool const tells_only = (buttons.toInt() & (buttons.toInt() - 1)) == 0;
    // Clearing the lowest set bit leaves zero only for one flag or none: Ok passes, Ok|Cancel does
    // not, and NoButton also passes.
    if (auto* const unattended = DialogPresenter::unattended(); unattended && tells_only) {
        if (icon == Warning || icon == Critical)
            unattended->tell(informative.isEmpty() ? text : text + ": " + informative);
        show_unattended(icon, parent, text, informative, detail, buttons);
        // NoButton is reported as Ok; otherwise the single button is returned as if it had been
        // clicked.
        return buttons.toInt() == 0 ? Ok : static_cast<StandardButton>(buttons.toInt());
    }
    VELOXMessageBox box{icon, text, NoButton, parent,
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint};
    box.add_buttons(buttons, default_button);
    box.setInformativeText(informative);
    box.setDetailedText(detail);
    // A run result of -1 is reported as Cancel.
    if (DialogPresenter::current().run(box) == -1)
        return Cancel;
    return box.standardButton(box.clickedButton());
}

void VELOXMessageBox::show_unattended(Icon icon, QWidget* parent, QString const& text,
                                      QString const& informative, QString const& detail,
                                      StandardButtons buttons)
{
    // The same box asked for again while the operator has not closed it yet
    // is not shown twice: a program that repeats a request piles up no boxes.
    static QList<QPointer<VELOXMessageBox>> shown;
    // A QPointer turns null once its box is deleted on close, so this drops the boxes the operator
    // has closed.
    shown.removeAll(nullptr);
    for (auto const& box : std::as_const(shown)) {
        // Boxes are matched on icon and their three texts; the buttons are not compared.
        if (box->icon() == icon && box->text() == text && box->informativeText() == informative &&
            box->detailedText() == detail)
            return;
    }
    auto* const box = new VELOXMessageBox{icon, text, NoButton, parent,
                                          Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint};
    // The box deletes itself on close, which nulls its entry in the list.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->add_buttons(buttons, NoButton);
    box->setInformativeText(informative);
    box->setDetailedText(detail);
    shown << box;
    DialogPresenter::current().show(*box);
}

void VELOXMessageBox::add_buttons(StandardButtons buttons, StandardButton default_button)
{
    bool has_default = false;
    // The buttons are added in ascending flag order from Ok to RestoreDefaults. The default is the
    // first added button equal to default_button or, when none is given, the first with
    // AcceptRole. Example: Ok|Cancel with NoButton makes Ok the default.
    for (int value = Ok; value <= RestoreDefaults; value <<= 1) {
        auto const standard = static_cast<StandardButton>(value);
        if (!buttons.testFlag(standard))
            continue;
        auto* const button = addButton(standard);
        if (has_default)
            continue;
        if (default_button != NoButton ? standard == default_button
                                       : buttonRole(button) == AcceptRole) {
            setDefaultButton(button);
            has_default = true;
        }
    }
}

QMessageBox::StandardButton
VELOXMessageBox::information_message(QWidget* parent, QString const& text,
                                     QString const& informative, QString const& detail,
                                     StandardButtons buttons, StandardButton default_button)
{
    // The four helpers differ only in the icon they pass to show_message.
    return show_message(Information, parent, text, informative, detail, buttons, default_button);
}

QMessageBox::StandardButton VELOXMessageBox::query_message(QWidget* parent, QString const& text,
                                                           QString const& informative,
                                                           QString const& detail,
                                                           StandardButtons buttons,
                                                           StandardButton default_button)
{
    return show_message(Question, parent, text, informative, detail, buttons, default_button);
}

QMessageBox::StandardButton VELOXMessageBox::warning_message(QWidget* parent, QString const& text,
                                                             QString const& informative,
                                                             QString const& detail,
                                                             StandardButtons buttons,
                                                             StandardButton default_button)
{
    return show_message(Warning, parent, text, informative, detail, buttons, default_button);
}

QMessageBox::StandardButton VELOXMessageBox::critical_message(QWidget* parent, QString const& text,
                                                              QString const& informative,
                                                              QString const& detail,
                                                              StandardButtons buttons,
                                                              StandardButton default_button)
{
    return show_message(Critical, parent, text, informative, detail, buttons, default_button);
}
