/*
 * Produces the demonstration sample data as plain values built around one fixed station list. A
 * station's index fixes its offset, SNR, submode and time drift, so the call records and band
 * frames match station by station. The message series is handed to the caller's callback one
 * CommandDetail at a time, and the relayed message is returned; nothing here keeps state between
 * calls. The two diagnostic helpers exercise the inbox store and the frame packer and report
 * through a logging category whose debug lines are off by default.
 */
#include "views/DemonstrationData.h"

#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "engine/Inbox.h"
#include "engine/Message.h"
#include "settings/Configuration.h"

#include <QLoggingCategory>

namespace DemonstrationData {

namespace {

// With QtWarningMsg as the default threshold, the qCDebug lines below print only when the logging
// rules enable this category.
Q_LOGGING_CATEGORY(demonstrationdata_velox, "demonstrationdata.velox", QtWarningMsg)

QString first()
{
    // Builds the whole list on each call and takes index 0.
    return stations().at(0);
}

int offsetOf(int station)
{
    // Station 0 sits at 500 Hz and each one after it 100 Hz higher, so the fourteenth, index 13,
    // is at 1800 Hz.
    return 500 + 100 * station;
}

int snrOf(int station)
{
    // Station 3 reports -100; every other station reports its own index, so station 5 reports 5.
    return station == 3 ? -100 : station;
}

CommandDetail command(QString const& from, QString const& to, QString const& cmd,
                      QString const& text, QDateTime const& utc)
{
    // Only these five fields are set; every other field keeps CommandDetail's default.
    CommandDetail detail;
    detail.from = from;
    detail.to = to;
    detail.cmd = cmd;
    detail.text = text;
    detail.utc = utc;
    return detail;
}

} // namespace

void joinGroup(Configuration& configuration)
{
    // Checking first means repeated calls never add the group a second time.
    if (!configuration.my_groups().contains(group()))
        configuration.addGroup(group());
}

bool isOn(QString const& applicationName)
{
    return applicationName.contains(QStringLiteral("dummy"));
}

QStringList stations()
{
    return {"Q9AAA",    "Q7/Q9AAA", "Q9AAA/P", "Q9CCC", "Q9DDD", "Q9EEE", "Q9FFF",
            "Q7/Q9FFF", "Q9GGG",    "Q9HHH",   "Q9BBB", "Q9JJJ", "Q9KKK", "Q9LLL"};
}

QString group()
{
    return QStringLiteral("@GROUP42");
}

QString queryingStation()
{
    return QStringLiteral("Q9WWW");
}

QList<CallDetail> callActivity(QDateTime const& now)
{
    // Every record is heard 300 seconds before now.
    auto const heard = now.addSecs(-300);
    auto const calls = stations();
    QList<CallDetail> records;
    for (int i = 0; i < calls.size(); ++i) {
        CallDetail record;
        record.call = calls.at(i);
        // Only index 2 is marked as heard through the first station.
        record.through = i == 2 ? first() : QString{};
        record.grid = i == 5   ? QStringLiteral("J042")
                      : i == 6 ? QStringLiteral(" FN42FN42FN")
                               : QString{};
        record.dial = dial;
        record.freq = offsetOf(i);
        // Only index 1 gets an ack time, 900 seconds before it was heard, which is 1200 seconds
        // before now.
        record.ackTimestamp = i == 1 ? heard.addSecs(-900) : QDateTime{};
        record.utcTimestamp = heard;
        record.snr = snrOf(i);
        // Drift grows by 0.1 per index, reaching 1.3 at index 13; the submode cycles 0, 1, 2 with
        // the index.
        record.tdrift = 0.1f * float(i);
        record.submode = i % 3;
        records << record;
    }
    return records;
}

QList<ActivityDetail> bandActivity(QDateTime const& now, QString const& myCall)
{
    auto const heard = now.addSecs(-300);
    auto const calls = stations();
    QList<ActivityDetail> frames;
    for (int i = 0; i < calls.size(); ++i) {
        ActivityDetail frame;
        frame.bits = 3;
        frame.dial = dial;
        frame.offset = offsetOf(i);
        frame.text = QStringLiteral("%1: %2 TEST MESSAGE").arg(calls.at(i), myCall);
        frame.utcTimestamp = heard;
        frame.snr = snrOf(i);
        frame.submode = i % 3;
        frames << frame;
    }
    // After the per-station frames come two frames at 750 Hz, between station 2 (700 Hz) and
    // station 3 (800 Hz). They are stamped with now rather than five minutes earlier, and their
    // snr and submode keep ActivityDetail's defaults.
    for (auto const& [bits, text] : {std::pair{1, first() + QStringLiteral(": HB AUTO EM73")},
                                     std::pair{2, QStringLiteral(" MSG ID 1")}}) {
        ActivityDetail frame;
        frame.bits = bits;
        frame.dial = dial;
        frame.offset = 750;
        frame.text = text;
        frame.utcTimestamp = now;
        frames << frame;
    }
    return frames;
}

CommandDetail relayedMessage(QDateTime const& now, QString const& myCall)
{
    // Sent from Q9HHH to myCall five minutes ago, with relayPath naming the station it came
    // through.
    auto detail = command("Q9HHH", myCall, ">", "HELLO BRAVE SOUL", now.addSecs(-300));
    detail.relayPath = QStringLiteral("Q9HHH>Q9BBB");
    return detail;
}

QList<TextLine> receivedText(QDateTime const& now, QString const& eot)
{
    // ended("X") gives "X", a space, eot and a trailing space; the lines that don't use it place
    // eot themselves.
    auto ended = [&eot](QString const& text) { return QStringLiteral("%1 %2 ").arg(text, eot); };
    // Only the first line is marked as transmitted.
    return {
        {ended("Q9AAA: @ALLCALL?"), 42, now.addSecs(-315), true},
        {ended("Q9MMM: Q9AAA SNR -05"), 42, now.addSecs(-300), false},
        {QStringLiteral("HELLO BRAVE  NEW   WORLD    %1 ").arg(eot), 42, now.addSecs(-300), false},
        {ended("Q9AAA: Q9NNN ACK -12"), 780, now, false},
        {ended("Q9AAA: Q9NNN ACK -12"), 780, now, false},
        {ended("Q9BBB: Q9NNN ACK -12"), 780, now, false},
        {ended("Q9AAA: Q9NNN ACK -10"), 800, now, false},
        {ended("Q9AAA: Q9NNN ACK -12"), 780, now.addSecs(120), false},
        {QStringLiteral("HELLO\nBRAVE\nNEW\nWORLD %1 ").arg(eot), 1500, now, false},
    };
}

void sendGroupMessages(QDateTime const& now, std::function<int()> const& groupMessageId,
                       std::function<int()> const& stationMessageId,
                       std::function<void(CommandDetail const&)> const& process)
{
    auto const g = group();
    // Logs the id and text and returns "MSG " followed by the id, so an id of -1 gives "MSG -1".
    auto query = [](char const* what, int id) {
        auto const text = QStringLiteral("MSG %1").arg(id);
        qCDebug(demonstrationdata_velox) << "Testing" << what << "messaging";
        qCDebug(demonstrationdata_velox) << "Test message ID:" << id;
        qCDebug(demonstrationdata_velox) << "Text string:" << text;
        return text;
    };
    // Two group messages and the group queries come first, then the same for station Q9RRR, and
    // last a heartbeat with no recipient.
    process(command("Q9AAA", g, " MSG TO:", g + " TEST MESSAGE TO GROUP", now.addSecs(-300)));
    process(
        command("Q9AAA", g, " MSG TO:", g + " ANOTHER TEST MESSAGE TO GROUP", now.addSecs(-150)));
    process(command(queryingStation(), g, " QUERY MSGS", {}, now));
    // Each id hook is called only when its own statement runs, after the messages before it were
    // processed, so the query can name an id that those messages created.
    process(command(queryingStation(), g, " QUERY", query("group", groupMessageId()), now));
    process(
        command("Q9AAA", "Q9RRR", " MSG TO:", "Q9WWW TEST MESSAGE TO STATION", now.addSecs(-300)));
    process(command("Q9AAA", "Q9RRR", " MSG TO:", "Q9WWW ANOTHER TEST MESSAGE TO STATION",
                    now.addSecs(-150)));
    process(command(queryingStation(), "Q9RRR", " QUERY MSGS", {}, now));
    process(
        command(queryingStation(), "Q9RRR", " QUERY", query("station", stationMessageId()), now));
    process(command(queryingStation(), {}, " HB", {}, now));
}

bool exerciseTestInbox(QString const& path)
{
    Inbox inbox{path};
    // Only a failed open returns false; the later steps' results are logged, not checked, so true
    // comes back even when one of them fails.
    if (!inbox.open())
        return false;
    auto const all = QStringLiteral("%");
    auto const test = QStringLiteral("test");

    // Each step runs before its line is written: with debug output off, the
    // line is dropped but the step is still made.
    auto const count = inbox.count(test, "$", all);
    qCDebug(demonstrationdata_velox) << "test inbox opened" << count << "messages";

    auto const id = inbox.append(Message{test, "booya2"});
    qCDebug(demonstrationdata_velox) << "i" << id;

    auto const replaced = inbox.set(id, Message{test, "booya3"});
    qCDebug(demonstrationdata_velox) << (replaced ? "true" : "false");

    auto const readBack = inbox.value(id);
    qCDebug(demonstrationdata_velox) << readBack.toJson();

    auto const deleted = inbox.del(id);
    qCDebug(demonstrationdata_velox) << (deleted ? "true" : "false");

    for (auto const& [listed, message] : inbox.values(test, "$", all, 0, 5))
        qCDebug(demonstrationdata_velox) << listed << message.toJson();
    return true;
}

QString logDecodedFrame()
{
    auto const from = first();
    auto const to = stations().at(5);
    // Packs the text "SNR?" addressed to the station at index 5, as sent by the first station.
    auto const frame = Varicode::packDirectedMessage(to + " SNR?", from, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr);
    // Decoded as the first frame of a message in the Fast submode; its message text is both logged
    // and returned.
    DecodedText const decoded{frame, Varicode::FirstFrame, Varicode::Fast};
    qCDebug(demonstrationdata_velox).noquote()
        << QStringLiteral("%1 to %2:").arg(from, to) << decoded.message();
    return decoded.message();
}

} // namespace DemonstrationData
