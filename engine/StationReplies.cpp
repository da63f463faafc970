/*
 * Each method writes its reply text into the DirectedCommand it is given, drawn from the settings,
 * the map of heard stations and the command host. Info, status and grid end without a reply when
 * their setting is empty.
 */
#include "engine/StationReplies.h"

#include "base/Radio.h"
#include "codec/Varicode.h"
#include "engine/AgeText.h"
#include "engine/CommandHost.h"
#include "engine/DirectedCommand.h"
#include "engine/StationState.h"
#include "settings/Configuration.h"

#include <algorithm>

StationReplies::StationReplies(Configuration& configuration, StationState const& station,
                               QMap<QString, CallDetail> const& calls, CommandHost& host,
                               QCache<QString, QDateTime>& allcallReplyCache)
    : configuration_{configuration}, station_{station}, calls_{calls}, host_{host},
      allcallReplyCache_{allcallReplyCache}
{
}

bool StationReplies::recent(QDateTime const& heard, QDateTime const& now) const
{
    int const aging = configuration_.stored().callsign_aging();
    // The minutes are whole and truncated: a station heard 119 s ago is 1 minute old and still
    // recent under an aging of 2. An aging of 0 keeps every station recent.
    return aging == 0 || heard.secsTo(now) / 60 < aging;
}

void StationReplies::snr(DirectedCommand& c) const
{
    c.reply = QString{"%1 SNR %2"}.arg(c.d.from, Varicode::formatReportSNR(c.d.snr));
}

void StationReplies::info(DirectedCommand& c) const
{
    auto const text = configuration_.my_info();
    if (text.isEmpty())
        return c.endWithoutReply();
    // The host expands macros in the info and status texts; the grid goes out as stored.
    c.reply = QString{"%1 INFO %2"}.arg(c.d.from, host_.expandMacros(text));
}

void StationReplies::status(DirectedCommand& c) const
{
    auto const text = configuration_.my_status();
    if (text.isEmpty())
        return c.endWithoutReply();
    c.reply = QString{"%1 STATUS %2"}.arg(c.d.from, host_.expandMacros(text));
}

void StationReplies::grid(DirectedCommand& c) const
{
    auto const grid = configuration_.my_grid();
    if (grid.isEmpty())
        return c.endWithoutReply();
    c.reply = QString{"%1 GRID %2"}.arg(c.d.from, grid);
}

void StationReplies::hearing(DirectedCommand& c) const
{
    auto const& activity = calls_;
    auto keys = activity.keys();
    // Sorts newest first and puts stations with no valid time last; the stable sort keeps the
    // map's callsign order among equal times.
    std::stable_sort(keys.begin(), keys.end(), [&](QString const& a, QString const& b) {
        auto const ta = activity[a].utcTimestamp;
        auto const tb = activity[b].utcTimestamp;
        if (!tb.isValid())
            return ta.isValid();
        return ta.isValid() && ta > tb;
    });
    QStringList words{QString{"%1 HEARING"}.arg(c.d.from)};
    int taken = 0;
    // Takes at most four callsigns, skipping the asker and any station past the aging time.
    for (auto const& key : keys) {
        if (taken == 4)
            break;
        if (key == c.d.from || !recent(activity[key].utcTimestamp, c.now))
            continue;
        words << key;
        ++taken;
    }
    c.reply = words.join(' ');
}

void StationReplies::again(DirectedCommand& c) const
{
    c.reply = Varicode::rstrip(host_.lastTxMessage());
}

void StationReplies::queryCall(DirectedCommand& c) const
{
    // With auto-reply off the command is left untouched: it gets no reply and is not ended.
    if (!station_.isOn(StationState::Switch::AutoReply))
        return;
    // A relay path containing '>' is answered instead of the sender.
    auto const addressee = c.d.relayPath.contains('>') ? c.d.relayPath : c.d.from;
    auto const calls = c.d.text.isEmpty() ? QStringList{} : Varicode::parseCallsigns(c.d.text);
    if (calls.isEmpty())
        return c.endWithoutReply();
    auto const& target = calls.first();
    // The first heard station, in callsign order, that matches the first parsed callsign exactly
    // or by base callsign answers; with no match the reply stays empty.
    for (auto const& heard : calls_) {
        if (configuration_.stored().callsign_aging() != 0 && !recent(heard.utcTimestamp, c.now))
            continue;
        if (heard.call != target && Radio::base_callsign(heard.call) != target)
            continue;
        auto const result = QString{"%1 (%2)"}
                                .arg(Varicode::formatSNR(heard.snr), formatAge(heard.utcTimestamp))
                                .trimmed();
        c.reply = QString{"%1 YES %2"}.arg(addressee, result);
        break;
    }
    if (!c.reply.isEmpty() && c.isAllCall)
        allcallReplyCache_.insert(c.d.from, new QDateTime{c.now}, 25);
}
