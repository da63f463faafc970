/*
 * Gathers the settings dialog's helpers for colours, fonts and the application style sheet. The
 * colour and font choosers run modally through the current DialogPresenter and hand back the
 * original value when not accepted. choose_colour joins the two colour steps: it asks getColor,
 * stores the result in the caller's pending colour and redraws every preview label from its
 * pointers.
 */
#include "settings_dialog/ColourChoosers.h"

#include "widgets/DialogPresenter.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>

namespace {

// Looks strings up under the context "Configuration::impl", so these texts share that context's
// translations.
QString tr(char const* text)
{
    return QCoreApplication::translate("Configuration::impl", text);
}

} // namespace

QColor getColor(QColor const& initial, QWidget* parent, QString const& title)
{
    QColorDialog dialog{initial, parent};
    dialog.setWindowTitle(title);
    // Custom colours are static to QColorDialog, so slots 0 to 3 are overwritten on every call.
    QColorDialog::setCustomColor(0, QColor{"#66FF66"});
    QColorDialog::setCustomColor(1, QColor{"#FF6666"});
    QColorDialog::setCustomColor(2, QColor{"#FFEAA7"});
    QColorDialog::setCustomColor(3, QColor{"#3498DB"});
    // Any result other than Accepted returns `initial`.
    if (DialogPresenter::current().run(dialog) == QDialog::Accepted)
        return dialog.selectedColor();
    return initial;
}

void updatePillPreview(QLabel* label, QColor const& background, QColor const& foreground)
{
    // HexRgb drops the alpha channel, so a translucent colour shows as opaque.
    label->setStyleSheet(
        QStringLiteral("background: %1; color: %2")
            .arg(background.name(QColor::HexRgb), foreground.name(QColor::HexRgb)));
}

void choose_colour(QColor& pending, QWidget* parent, QString const& title,
                   QList<ColourPreview> const& previews)
{
    auto const colour = getColor(pending, parent, title);
    // A cancel returns `pending` itself, which is valid, so the previews are still redrawn, with
    // unchanged colours.
    if (!colour.isValid())
        return;
    pending = colour;
    for (auto const& preview : previews)
        updatePillPreview(preview.label, *preview.background, *preview.foreground);
}

QFont choose_font(QFont const& pending, QWidget* parent)
{
    QFontDialog dialog{pending, parent};
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setWindowTitle(tr("Font Chooser"));
    if (DialogPresenter::current().run(dialog) == QDialog::Accepted)
        return dialog.selectedFont();
    return pending;
}

QString font_button_text(QString const& format, QFont const& font)
{
    // Example: "%1 %2 pt" with family "Sans" at 10 points gives "Sans 10 pt". A font sized in
    // pixels reports -1 as its point size.
    return format.arg(font.family()).arg(font.pointSize());
}

QString load_application_style_sheet(QString const& path)
{
    QFile file{path};
    // If the file cannot be opened, the application's style sheet stays as it was.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    // Example: the path "/x/dark.qss" gives "Application Stylesheet (dark.qss)".
    return tr("Application Stylesheet (%1)").arg(QFileInfo{path}.fileName());
}
