/*
 * Applies the main form's looks: fixed style sheets matched to widgets by object name, plus the
 * fonts and colours held in the configuration's stored settings. The constructor subscribes to the
 * configuration's change signals, so each font or colour change reaches the received text, the
 * compose box or the activity tables at once. applyFonts and applyTextStyles push the current
 * stored values when called directly. A colour change restyles both text edits and the pills, then
 * walks every block of the received document and recolours it by its user state. The widgets are
 * held by reference in widgets_, so they must outlive this object.
 */
#include "views/FormStyle.h"

#include "settings/Configuration.h"
#include "widgets/PillRenderer.h"
#include "widgets/TransmitTextEdit.h"
#include "widgets/font_as_stylesheet.h"

#include <QApplication>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <utility>

namespace {

// The frame gets this whole sheet. Its QLabel#currentFreq rule therefore styles the frequency
// label inside the frame as well.
constexpr auto frame_style =
    "QFrame#frame { background-color: #F2F2F0; }"
    "QLabel#currentFreq { color: #39FF14; background-color: black; border-radius:6px;"
    " padding:0px 8px;  font-family: Monaco, 'Courier New', monospace; font-size: 20pt;"
    " font-weight: bold; min-width: 200px; min-height: 40px;}";
// The frequency and clock pane around `frame`, in its colour.
constexpr auto log_widget_style = "QWidget#logHorizontalWidget { background-color: #F2F2F0; }";
// One sheet shared by both dial buttons, dialFreqUpButton and dialFreqDownButton, in widgetStyles.
constexpr auto dial_button_style =
    "QPushButton {    background-color: #000000;    color: #39FF14;    font-size: 10pt;"
    "    border:0px solid;    border-radius:2px;}QPushButton:pressed {    background-color: #222;}";
constexpr auto callsign_style =
    "QLabel {    font-size: 12pt;    line-height:12pt;    color : black;}";
constexpr auto clock_style =
    "QLabel {    border-radius:6px;    font-size: 14pt;    line-height:14pt;"
    "    font-family: Monaco, 'Courier New', monospace;    font-weight: bold;"
    "    background-color: black;    color : #39FF14;}";
constexpr auto button_grid_style =
    "QPushButton {    background-color:lightgray;    padding:0.25em 0.25em; font-weight:normal;"
    "    border-style:solid;    border-width:0px;    border-radius:6px;}"
    "QPushButton:checked {    background-color:#6699ff;}";
// The [transmitting="true"] rule follows a dynamic property on the button. It comes after :checked
// in the sheet, so it wins when both match.
constexpr auto monitor_tx_style =
    "QPushButton {    background-color:lightgray;    color:black;    padding:0.25em 0.25em;"
    " font-weight:normal;    border-style:solid;    border-width:0px;    border-radius:6px;}"
    "QPushButton:checked {    background-color:#22FF22;    color:black;}"
    "QPushButton[transmitting=\"true\"] {    background-color:#FF2222;    color:black;}";
constexpr auto monitor_style =
    "QPushButton {    background-color:lightgray;    color:black;    padding:0.25em 0.25em;"
    " font-weight:normal;    border-style:solid;    border-width:0px;    border-radius:6px;}"
    "QPushButton:checked {    background-color:#22FF22;    color:black;}";
constexpr auto log_button_style =
    "QPushButton {    background-color:#6699ff;    color:black;    padding:0.25em 0.25em;"
    " font-weight:normal;    border-style:solid;    border-width:0px;    border-radius:6px;}"
    "QPushButton:checked {    background-color:#6699ff;    color:black;}";
constexpr auto toggle_style =
    "QPushButton {    background-color:lightgray;    color:black;    padding:0.25em 0.25em;"
    " font-weight:normal;    border-style:solid;    border-width:0px;    border-radius:6px;}"
    "QPushButton:checked {    background-color:#6699ff;    color:black;}";
constexpr auto mode_button_style =
    "QPushButton {    padding:0.25em 0.25em; font-weight:bold;    border-style:solid;"
    "    border-width:0px;    border-radius:6px;    background-color:#6699ff;    color:black;}"
    "QPushButton:checked {    background-color:#6699ff;    color:black;}";

// The form's widgets by object name, each with its style sheet.
constexpr std::pair<char const*, char const*> widgetStyles[] = {
    {"frame", frame_style},
    {"logHorizontalWidget", log_widget_style},
    {"dialFreqUpButton", dial_button_style},
    {"dialFreqDownButton", dial_button_style},
    {"labCallsign", callsign_style},
    {"labUTC", clock_style},
    {"buttonGrid", button_grid_style},
    {"monitorTxButton", monitor_tx_style},
    {"monitorButton", monitor_style},
    {"logQSOButton", log_button_style},
    {"tuneButton", toggle_style},
    {"spotButton", toggle_style},
    {"modeButton", mode_button_style},
};

// The kinds of the received text's message blocks.
constexpr int sentBlock = 2;
// These must match the user states that the received text's writer sets on its blocks. A block
// with any other state, including Qt's unset -1, is left as it is by coloursChanged.
constexpr int receivedBlock = 1;

} // namespace

// The lambdas below read the stored settings when the signal fires, not at construction, so each
// change applies the newest value.
FormStyle::FormStyle(Configuration const& configuration, Widgets widgets, QObject* parent)
    : QObject{parent}, configuration_{configuration}, widgets_{std::move(widgets)}
{
    // Each connection names `this` as its context, so it is dropped when this object is destroyed
    // and never reaches a dead FormStyle.
    auto const* const settings = &configuration;
    connect(settings, &Configuration::gui_text_font_changed, this, &FormStyle::setApplicationFont);
    connect(settings, &Configuration::table_font_changed, this, [this] {
        // Every listed table gets the same table font.
        for (auto* const table : widgets_.tables)
            table->setFont(configuration_.stored().table_font());
    });
    connect(settings, &Configuration::rx_text_font_changed, this, [this] {
        setTextEditFont(&widgets_.received, configuration_.stored().rx_text_font());
    });
    connect(settings, &Configuration::compose_text_font_changed, this, [this] {
        setTextEditFont(&widgets_.compose, configuration_.stored().compose_text_font());
    });
    // A colour change needs more than restyling the edits: already written blocks carry their own
    // formats and must be recoloured one by one.
    connect(settings, &Configuration::colors_changed, this, &FormStyle::coloursChanged);
}

void FormStyle::styleWidgets(QWidget& form)
{
    // findChild searches all descendants, not only direct children, and returns the first widget
    // whose object name matches.
    for (auto const& [name, style] : widgetStyles)
        if (auto* const widget = form.findChild<QWidget*>(QString::fromLatin1(name)))
            widget->setStyleSheet(QString::fromLatin1(style));
}

void FormStyle::setApplicationFont(QFont const& font)
{
    // QApplication::setFont alone does not reach widgets whose fonts come from style sheets. The
    // universal-selector rule carries the font into the application's sheet too.
    QApplication::setFont(font);
    // The newest rule wins over those of earlier calls.
    qApp->setStyleSheet(qApp->styleSheet() + "* {" + font_as_stylesheet(font) + "}");
    // Asks each top-level layout to recompute its size hints for the new font.
    for (auto* const widget : QApplication::topLevelWidgets())
        widget->updateGeometry();
}

// Signals only fire on changes, so this pushes the current stored fonts once, e.g. after the
// window is built.
void FormStyle::applyFonts()
{
    auto const& stored = configuration_.stored();
    setApplicationFont(stored.text_font());
    setTextEditFont(&widgets_.received, stored.rx_text_font());
    setTextEditFont(&widgets_.compose, stored.tx_text_font());
}

void FormStyle::applyTextStyles()
{
    auto const& stored = configuration_.stored();
    // The text edits' styles come first, then the compose box's own font and colours, then the
    // pills. highlight() runs last, so the compose box is highlighted with the new colours and
    // pill colours in place.
    setTextEditStyle(&widgets_.received, stored.color_rx_foreground(), stored.color_rx_background(),
                     stored.rx_text_font());
    setTextEditStyle(&widgets_.compose, stored.color_compose_foreground(),
                     stored.color_compose_background(), stored.compose_text_font());
    widgets_.compose.setFont(stored.compose_text_font(), stored.color_compose_foreground(),
                             stored.color_compose_background());
    applyPills();
    widgets_.compose.highlight();
}

void FormStyle::applyPills()
{
    auto* const renderer = widgets_.compose.pillRenderer();
    // Without a pill renderer there is nothing to colour or enable.
    if (!renderer)
        return;
    auto const& stored = configuration_.stored();
    renderer->setPillColors(
        PillColorScheme{stored.color_pill_recipient_bg(), stored.color_pill_recipient_fg(),
                        stored.color_pill_command_bg(), stored.color_pill_command_fg(),
                        stored.color_pill_group_bg(), stored.color_pill_group_fg(),
                        stored.color_pill_sender_bg(), stored.color_pill_sender_fg()});
    // Enabling follows the colour update, so pills are never drawn with the previous colours once
    // switched on.
    renderer->setEnabled(stored.pills_enabled());
}

void FormStyle::coloursChanged()
{
    // Restyles the edits and pills before the existing blocks. Blocks written earlier keep the
    // formats they were given and are redone below.
    applyTextStyles();
    auto const& stored = configuration_.stored();
    for (auto block = widgets_.received.document()->begin(); block.isValid();
         block = block.next()) {
        // With the transparent background, the edit's own background shows through. A block with
        // user state 2 gets the sent text's font and foreground; state 1 gets the received text's.
        if (block.userState() == sentBlock)
            highlightBlock(block, stored.tx_text_font(), stored.color_tx_foreground(),
                           Qt::transparent);
        else if (block.userState() == receivedBlock)
            highlightBlock(block, stored.rx_text_font(), stored.color_rx_foreground(),
                           Qt::transparent);
    }
}
