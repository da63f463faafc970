/*
 * Builds the directed-message menu from one static table. Each item holds a label template, a
 * message template and flags for needing a real station, selecting a placeholder and sending at
 * once. build labels and enables each entry from the configuration and hooks as they stand now.
 * Choosing an entry runs choose, which reads the selected callsign again, gets the entry's value
 * from valueOf, fills the message template with fill, hands the text to the compose hook and then
 * sends when both the entry and the settings allow.
 */
#include "views/DirectedQueryMenu.h"

#include "codec/Varicode.h"
#include "settings/Configuration.h"

#include <QAction>
#include <QMenu>

namespace {

// Entries are only compared against in valueOf and build; items is never indexed by these values.
enum Entry {
    Directed,
    Reply,
    Snr,
    Info,
    Grid,
    SnrQuery,
    InfoQuery,
    GridQuery,
    StatusQuery,
    HearingQuery,
    Relay,
    Store,
    StoreFor,
    QueryCall,
    QueryMsgs,
    QueryMsg,
    Agn,
    QslQuery,
    Qsl,
    Yes,
    No,
    HwCpy,
    Rr,
    Fb,
    SeventyThree,
    Sk,
    DitDit,
};

struct Item
{
    Entry entry;
    char const* label; // "%1" the callsign, left empty in the menu
    char const* text;  // "%1" the callsign, "%2" the value the entry sends
    bool needsStation; // disabled for "@ALLCALL" and "@HB"
    bool placeholder;  // selects the first bracketed word for typing over
    bool sends;        // sent at once when directed messages are
};

// In menu order; a separator follows Directed, Grid and QueryMsg.
Item const items[] = {
    {Directed, "Send a directed message to selected callsign", "%1 ", false, false, false},
    {Reply, "%1 Reply - Send reply message to selected callsign", "%1 %2", false, false, false},
    {Snr, "%1 SNR - Send a signal report to the selected callsign", "%1 SNR %2", false, false,
     true},
    {Info, "%1 INFO - Send my station information", "%1 INFO %2", false, false, true},
    {Grid, "%1 GRID %2 - Send my current station Maidenhead grid locator", "%1 GRID %2", false,
     false, true},
    {SnrQuery, "%1 SNR? - What is my signal report?", "%1 SNR?", true, false, true},
    {InfoQuery, "%1 INFO? - What is your station information?", "%1 INFO?", true, false, true},
    {GridQuery, "%1 GRID? - What is your current grid locator?", "%1 GRID?", true, false, true},
    {StatusQuery, "%1 STATUS? - What is your station status message?", "%1 STATUS?", true, false,
     true},
    {HearingQuery,
     "%1 HEARING? - What are the stations are you hearing? (Top 4 ranked by most recently "
     "heard)",
     "%1 HEARING?", true, false, true},
    {Relay, "%1>[MESSAGE] - Please relay this message to its destination", "%1>[MESSAGE]", true,
     true, false},
    {Store, "%1 MSG [MESSAGE] - Please store this message in your inbox", "%1 MSG [MESSAGE]", true,
     true, false},
    {StoreFor,
     "%1 MSG TO:[CALLSIGN] [MESSAGE] - Please store this message at your station for later "
     "retreival by [CALLSIGN]",
     "%1 MSG TO:[CALLSIGN] [MESSAGE]", true, true, false},
    {QueryCall,
     "%1 QUERY CALL [CALLSIGN]? - Please acknowledge you can communicate directly with "
     "[CALLSIGN]",
     "%1 QUERY CALL [CALLSIGN]?", false, true, false},
    {QueryMsgs, "%1 QUERY MSGS - Do you have any messages for me?", "%1 QUERY MSGS", false, true,
     false},
    {QueryMsg, "%1 QUERY MSG [ID] - Please deliver the complete message identified by ID",
     "%1 QUERY MSG [ID]", false, true, false},
    {Agn, "%1 AGN? - Please repeat your last transmission", "%1 AGN?", false, false, true},
    {QslQuery, "%1 QSL? - Did you receive my last transmission?", "%1 QSL?", false, false, true},
    {Qsl, "%1 QSL - I confirm I received your last transmission", "%1 QSL", false, false, true},
    {Yes, "%1 YES - I confirm your last inquiry", "%1 YES", false, false, true},
    {No, "%1 NO - I do not confirm your last inquiry", "%1 NO", false, false, true},
    {HwCpy, "%1 HW CPY? - How do you copy?", "%1 HW CPY?", false, false, true},
    {Rr, "%1 RR - Roger. Received. I copy.", "%1 RR", false, false, true},
    {Fb, "%1 FB - Fine Business", "%1 FB", false, false, true},
    {SeventyThree, "%1 73 - I send my best regards", "%1 73", false, false, true},
    {Sk, "%1 SK - End of contact", "%1 SK", false, false, true},
    {DitDit, "%1 DIT DIT - End of contact / Two bits", "%1 DIT DIT", false, false, true},
};

// `templ` with "%1" and "%2" replaced in one pass, so that a "%" in the values
// stays as it is.
QString fill(char const* templ, QString const& first, QString const& second)
{
    // Every template is a Latin-1 literal from items.
    auto const text = QString::fromLatin1(templ);
    QString filled;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only %1 and %2 are replaced; a '%' at the end or before any other character is copied as
        // it is. For example, "%1 SNR %2" with Q9AAA and -05 gives "Q9AAA SNR -05", and a value
        // that contains "%2" is appended without being scanned again.
        if (text.at(i) == QChar{'%'} && i + 1 < text.size() &&
            (text.at(i + 1) == QChar{'1'} || text.at(i + 1) == QChar{'2'})) {
            filled += text.at(i + 1) == QChar{'1'} ? first : second;
            ++i;
        } else {
            filled += text.at(i);
        }
    }
    return filled;
}

// The value an entry's "%2" stands for; none when the entry cannot be sent.
std::optional<QString> valueOf(Entry entry, QString const& callsign,
                               Configuration const& configuration,
                               DirectedQueryMenu::Hooks const& hooks)
{
    // Only Reply, Snr, Info and Grid have a %2; every other entry gets an empty value, which its
    // template never uses.
    switch (entry) {
    case Reply:
        return hooks.replyText();
    case Snr:
        // Snr gives no value for a station that was not heard, so choosing it then writes nothing.
        if (auto const snr = hooks.snrOf(callsign))
            return Varicode::formatReportSNR(*snr);
        return std::nullopt;
    case Info:
        return configuration.my_info();
    case Grid:
        return configuration.my_grid();
    default:
        return QString{};
    }
}

void choose(Item const& item, Configuration const& configuration,
            DirectedQueryMenu::Hooks const& hooks)
{
    // The callsign is read when the entry is chosen, not when the menu was built; with none
    // selected, nothing is written.
    auto const callsign = hooks.selectedCallsign();
    if (callsign.isEmpty())
        return;
    auto const value = valueOf(item.entry, callsign, configuration, hooks);
    if (!value)
        return;
    // The compose text is replaced before any send, so sending starts on the filled message.
    hooks.compose(fill(item.text, callsign, *value), item.placeholder);
    // Entries whose sends flag is false, such as Directed, Reply and the bracketed requests, only
    // fill the compose box and wait for typing.
    if (item.sends && configuration.stored().transmit_directed())
        hooks.send();
}

} // namespace

void DirectedQueryMenu::build(QMenu* menu, bool allCall, Configuration const& configuration,
                              Hooks const& hooks)
{
    auto const grid = configuration.my_grid();
    auto const selected = hooks.selectedCallsign();
    // The SNR entry is enabled only when a callsign is selected and the hooks report a signal
    // report for it.
    auto const heard = !selected.isEmpty() && hooks.snrOf(selected).has_value();

    for (auto const& item : items) {
        // The callsign is left empty and the operator's grid fills %2, then the result is trimmed,
        // so "%1 SNR - ..." shows as "SNR - ..." and the Grid entry shows the current grid.
        auto const label = fill(item.label, QString{}, grid).trimmed();
        auto* const action = menu->addAction(label);

        // Entries that need a station are disabled when the selection is a call to everyone; Snr,
        // Info and Grid replace that rule with their own test.
        auto enabled = !(item.needsStation && allCall);
        if (item.entry == Snr)
            enabled = heard;
        else if (item.entry == Info)
            enabled = !configuration.my_info().isEmpty();
        else if (item.entry == Grid)
            enabled = !grid.isEmpty();
        action->setEnabled(enabled);

        // items has static storage, so capturing an item by reference stays valid. The hooks are
        // copied, but configuration is held by reference and must outlive the menu. The menu is
        // the connection's context, so the connection goes when the menu does.
        QObject::connect(action, &QAction::triggered, menu,
                         [&item, &configuration, hooks] { choose(item, configuration, hooks); });
        if (item.entry == Directed || item.entry == Grid || item.entry == QueryMsg)
            menu->addSeparator();
    }
}
