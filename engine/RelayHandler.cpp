/*
 * Handles one received relay command in place: it either rewrites the text for forwarding to the
 * next station, or logs each station of the path as heard and replies with an ACK back along the
 * path. For an embedded automatic-reply command it queues that command for immediate processing
 * and sends no ACK.
 */
#include "engine/RelayHandler.h"

#include "base/DriftingDateTime.h"
#include "codec/Varicode.h"
#include "engine/CommandHost.h"
#include "engine/DirectedCommand.h"
#include "engine/InboxStorage.h"
#include "engine/ReceivedActivity.h"

#include <QRegularExpression>

RelayHandler::RelayHandler(CommandHost& host, ReceivedActivity& activity)
    : host_{host}, activity_{activity}
{
}

void RelayHandler::relay(DirectedCommand& c)
{
    auto& d = c.d;
    static QRegularExpression const target{
        R"(^(?<callsign>\b(?<prefix>[A-Z0-9]{1,4}\/)?(?<base>([0-9A-Z])?([0-9A-Z])([0-9])([A-Z])?([A-Z])?([A-Z])?)(?<suffix>\/[A-Z0-9]{1,4})?(?<type>[> ]))\b)"};
    auto const match = target.match(d.text);
    // A text that begins with a callsign and then '>' or a space, in a command not sent to a
    // group, is forwarded: the separator becomes '>' so the next station receives a relay, and the
    // sender follows after *DE*.
    if (match.hasMatch() && !c.isGroup) {
        auto text = d.text;
        if (match.captured("type") != ">")
            text[match.capturedStart("type")] = '>';
        c.reply = QString{"%1 *DE* %2"}.arg(text, d.from);
        return;
    }

    // An arriving acknowledgement gets no reply and logs no path.
    if (d.text.startsWith("ACK"))
        return;
    auto const path = InboxStorage::parseRelayPathCallsigns(d.from, d.text);
    auto const now = driftedCurrentDateTimeUtc();
    for (auto const& callsign : path) {
        CallDetail record;
        record.call = callsign;
        record.dial = d.dial;
        record.freq = d.offset;
        record.utcTimestamp = now;
        record.tdrift = d.tdrift;
        record.submode = d.submode;
        if (callsign == d.from) {
            // The station the relay came from was heard directly, with its
            // own signal report.
            record.snr = d.snr;
        } else {
            record.through = d.from;
            record.snr = -64;
        }
        host_.logCallActivity(record, false);
    }
    d.relayPath = path.join('>');
    c.reply = QString{"%1 ACK"}.arg(d.relayPath);

    auto parts = d.text.split(' ');
    auto word = parts.first();
    // A first word that is not a command on its own is retried with a leading space; only when
    // that matches is it dropped from the text.
    if (!Varicode::isCommandAllowed(word)) {
        word = " " + word;
        if (Varicode::isCommandAllowed(word))
            parts.removeFirst();
    }
    if (!parts.isEmpty()) {
        auto const& next = parts.first();
        if (word == " MSG" && next == "TO:") {
            word = " MSG TO:";
            parts.removeFirst();
        } else if (word == " MSG" && next.startsWith("TO:")) {
            word = " MSG TO:";
            // For "TO:CALL" written as one word, the callsign stays as the first part.
            parts.first().remove(0, 3);
        } else if (word == " QUERY" && (next == "MSGS" || next == "MSGS?")) {
            word = " QUERY MSGS";
            parts.removeFirst();
        } else if (word == " QUERY" && next == "CALL") {
            word = " QUERY CALL";
            parts.removeFirst();
        }
    }
    // The embedded command is answered along the path instead of the ACK.
    if (Varicode::isCommandAllowed(word) && Varicode::isCommandAutoreply(word)) {
        CommandDetail embedded;
        embedded.cmd = word;
        embedded.text = parts.join(' ');
        embedded.from = d.from;
        embedded.to = d.to;
        embedded.dial = d.dial;
        embedded.offset = d.offset;
        embedded.utc = d.utc;
        embedded.bits = d.bits;
        embedded.relayPath = d.relayPath;
        // Prepending makes the embedded command the next one processed, carrying the relay path so
        // its answer goes back along it; ending without reply drops the ACK set above.
        activity_.rxCommandQueue.prepend(embedded);
        c.endWithoutReply();
    }
}
