/*
 * Turns the activity tables' data into what the compose area and detail pane show. It works out
 * which callsign a selection means and builds the compose hint. It also reads an offset from a
 * cell, joins the recent text at an offset into one string, and summarises a station's heard graph
 * as HTML.
 */
#include "views/StationSelection.h"

#include "codec/Varicode.h"
#include "modem/VeloxSubmode.h"

#include <QStringList>

#include <algorithm>

namespace StationSelection {

QString callsignSelected(QString const& callTableCallsign, std::optional<int> bandTableOffset,
                         QMap<int, QList<ActivityDetail>> const& bandActivity,
                         QMap<QString, CallDetail> const& calls)
{
    // A callsign picked in the call table takes precedence; otherwise the band table's offset is
    // matched against heard stations.
    if (!callTableCallsign.isEmpty())
        return callTableCallsign;
    if (!bandTableOffset)
        return {};
    auto const offset = *bandTableOffset;
    auto const frames = bandActivity.value(offset);
    // The window is the rxThreshold of the submode of the offset's latest frame, or 0 when there
    // are no frames, in which case only an exact offset matches. E.g. offset 1500 with a window of
    // 10 takes stations from 1490 to 1510.
    auto const window = frames.isEmpty() ? 0 : VELOX::Submode::rxThreshold(frames.last().submode);

    auto heard = calls.values();
    // Stations heard most recently come first and ties are broken by callsign, so the same data
    // always picks the same station.
    std::stable_sort(heard.begin(), heard.end(), [](CallDetail const& a, CallDetail const& b) {
        if (a.utcTimestamp != b.utcTimestamp)
            return a.utcTimestamp > b.utcTimestamp;
        return a.call < b.call;
    });
    for (auto const& station : heard)
        if (offset - window <= station.freq && station.freq <= offset + window)
            return station.call;
    return {};
}

QString composeHint(QString const& selected)
{
    if (selected.isEmpty())
        return QStringLiteral("Type your outgoing messages here.").toUpper();
    return QStringLiteral("Type your outgoing directed message to %1 here.")
        .arg(selected)
        .toUpper();
}

int offsetOfCellText(QString const& text)
{
    auto number = text;
    // For example, "1500 Hz" gives 1500, and text that is not a whole number gives 0.
    number.remove(QStringLiteral(" Hz"));
    bool ok = false;
    auto const offset = number.toInt(&ok);
    return ok ? offset : 0;
}

std::optional<RecentText> recentText(QList<ActivityDetail> const& frames, QDateTime const& now,
                                     int agingMinutes, QString const& eot)
{
    RecentText recent;
    for (auto const& frame : frames) {
        // Frames whose age in whole minutes has reached the limit are skipped, and a limit of 0
        // turns aging off. E.g. with a limit of 2, a frame 119 s old counts as 1 minute and stays,
        // while one 120 s old is skipped.
        if (agingMinutes != 0 && frame.utcTimestamp.secsTo(now) / 60 >= agingMinutes)
            continue;
        // The time is that of the first frame kept, because it is set only while the text is still
        // empty.
        if (recent.text.isEmpty())
            recent.time = frame.utcTimestamp;
        recent.text += frame.text;
        // A last frame closes the text: trailing whitespace is stripped and the end marker plus a
        // space follow, so "HELLO " becomes "HELLO <eot> ". endsMessage reflects only the final
        // frame kept.
        recent.endsMessage = (frame.bits & Varicode::LastFrame) != 0;
        if (recent.endsMessage)
            recent.text = QStringLiteral("%1 %2 ").arg(Varicode::rstrip(recent.text), eot);
    }
    if (recent.text.isEmpty())
        return std::nullopt;
    return recent;
}

QString generateCallDetail(QString const& callsign,
                           QMap<QString, QSet<QString>> const& heardGraphOutgoing,
                           QMap<QString, QSet<QString>> const& heardGraphIncoming)
{
    if (callsign.isEmpty())
        return {};
    // The names come in the set's iteration order, which is not sorted.
    auto joined = [&callsign](QMap<QString, QSet<QString>> const& graph) {
        auto const calls = graph.value(callsign);
        return QStringList{calls.cbegin(), calls.cend()}.join(QStringLiteral(", "));
    };
    auto const hearing = joined(heardGraphOutgoing);
    auto const heardBy = joined(heardGraphIncoming);
    // A section left empty still adds its line break to the joined text.
    return QStringList{
        QStringLiteral("<h1>%1</h1>").arg(callsign.toHtmlEscaped()),
        hearing.isEmpty()
            ? QString{}
            : QStringLiteral("<p><strong>HEARING</strong>: %1</p>").arg(hearing.toHtmlEscaped()),
        heardBy.isEmpty()
            ? QString{}
            : QStringLiteral("<p><strong>HEARD BY</strong>: %1</p>").arg(heardBy.toHtmlEscaped()),
    }
        .join('\n');
}

} // namespace StationSelection
