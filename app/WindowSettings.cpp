/*
 * Maps the main window's settings structs to and from keys in a QSettings object it holds by
 * reference and does not own. Each read or write method opens its one group, handles every key of
 * that group with the struct's default, and closes the group before returning, so the methods can
 * be called in any order. Heard stations have no fixed keys: each callsign is a key whose value is
 * a map built by stationEntry and taken apart again by readHeardStations.
 */
#include "app/WindowSettings.h"

#include "base/SubmodeType.h"

#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(windowsettings_velox, "windowsettings.velox", QtWarningMsg)

namespace {

// Qt's thread priorities run from 0 (idle) to 7 (inherit).
int threadPriority(QVariant const& stored)
{
    // C++'s % keeps the dividend's sign, so -9 % 8 is -1; adding 8 and taking % 8 again gives 7,
    // while 0 to 7 pass through unchanged.
    return ((stored.toInt() % 8) + 8) % 8;
}

int submodeNumber(QVariant const& stored)
{
    // A text that is no number converts to 0, which is Normal, so it passes without a warning; a
    // number such as 3 fails the check below and is logged.
    int const submode = stored.toInt();
    if (Varicode::isSubmode(submode))
        return submode;
    qCWarning(windowsettings_velox)
        << "Stored submode" << stored.toString() << "names no submode; using Normal";
    return Varicode::Normal;
}

// The keys here must match those readHeardStations looks up; the callsign is not in the map
// because it becomes the entry's key.
QVariantMap stationEntry(CallDetail const& station)
{
    return {{"snr", station.snr},
            {"grid", station.grid},
            {"dial", station.dial},
            {"freq", station.freq},
            {"tdrift", station.tdrift},
            {"ackTimestamp", station.ackTimestamp},
            {"utcTimestamp", station.utcTimestamp},
            {"submode", station.submode}};
}

} // namespace

WindowSettings::WindowSettings(QSettings& settings) : settings_{settings} {}

WindowSettings::Layout WindowSettings::readLayout(bool readRxActivity) const
{
    Layout layout;
    settings_.beginGroup("UI_Constructor");
    layout.geometry = settings_.value("geometry").toByteArray();
    layout.geometryNoControls = settings_.value("geometryNoControls").toByteArray();
    layout.state = settings_.value("state").toByteArray();
    layout.mainSplitter = settings_.value("MainSplitter").toByteArray();
    layout.textHorizontalSplitter = settings_.value("TextHorizontalSplitter").toByteArray();
    layout.bandActivityVisible = settings_.value("BandActivityVisible", true).toBool();
    layout.textVerticalSplitter = settings_.value("TextVerticalSplitter").toByteArray();
    layout.timeDrift = settings_.value("TimeDrift", 0).toInt();
    layout.showTooltips = settings_.value("ShowTooltips", true).toBool();
    layout.showStatusbar = settings_.value("ShowStatusbar", true).toBool();
    // Left out, rxActivity stays empty, and writeLayout writes RXActivity unconditionally, so
    // writing this layout back stores an empty pane.
    if (readRxActivity)
        layout.rxActivity = settings_.value("RXActivity", QString{}).toString();
    layout.bandHBActivityVisible = settings_.value("BandHBActivityVisible", true).toBool();
    settings_.endGroup();
    return layout;
}

void WindowSettings::writeLayout(Layout const& layout)
{
    settings_.beginGroup("UI_Constructor");
    settings_.setValue("geometry", layout.geometry);
    settings_.setValue("geometryNoControls", layout.geometryNoControls);
    settings_.setValue("state", layout.state);
    settings_.setValue("MainSplitter", layout.mainSplitter);
    settings_.setValue("TextHorizontalSplitter", layout.textHorizontalSplitter);
    settings_.setValue("BandActivityVisible", layout.bandActivityVisible);
    settings_.setValue("BandHBActivityVisible", layout.bandHBActivityVisible);
    settings_.setValue("TextVerticalSplitter", layout.textVerticalSplitter);
    settings_.setValue("TimeDrift", layout.timeDrift);
    settings_.setValue("ShowTooltips", layout.showTooltips);
    settings_.setValue("ShowStatusbar", layout.showStatusbar);
    settings_.setValue("RXActivity", layout.rxActivity);
    settings_.endGroup();
}

WindowSettings::Common WindowSettings::readCommon() const
{
    Common common;
    settings_.beginGroup("Common");
    common.freq = settings_.value("Freq", 1500).toInt();
    common.subMode = submodeNumber(settings_.value("SubMode", 0));
    common.subModeHB = settings_.value("SubModeHB", false).toBool();
    common.subModeHBAck = settings_.value("SubModeHBAck", false).toBool();
    common.subModeMultiDecode = settings_.value("SubModeMultiDecode", true).toBool();
    // A missing key gives 14078000 Hz; a stored text that is no number reads as 0.
    common.dialFreq = settings_.value("DialFreq", Radio::Frequency{14078000}).toULongLong();
    common.outAttenuation = settings_.value("OutAttenuation", 0).toInt();
    common.pwrBandTxMemory = settings_.value("pwrBandTxMemory").toHash();
    common.pwrBandTuneMemory = settings_.value("pwrBandTuneMemory").toHash();
    common.sortBy = settings_.value("SortBy").toMap();
    common.showColumns = settings_.value("ShowColumns").toMap();
    common.hbInterval = settings_.value("HBInterval", 0).toInt();
    common.cqInterval = settings_.value("CQInterval", 0).toInt();
    settings_.endGroup();
    return common;
}

void WindowSettings::writeCommon(Common const& common)
{
    settings_.beginGroup("Common");
    settings_.setValue("Freq", common.freq);
    settings_.setValue("SubMode", common.subMode);
    settings_.setValue("SubModeHB", common.subModeHB);
    settings_.setValue("SubModeHBAck", common.subModeHBAck);
    settings_.setValue("SubModeMultiDecode", common.subModeMultiDecode);
    settings_.setValue("DialFreq", QVariant::fromValue(common.dialFreq));
    settings_.setValue("OutAttenuation", common.outAttenuation);
    settings_.setValue("pwrBandTxMemory", common.pwrBandTxMemory);
    settings_.setValue("pwrBandTuneMemory", common.pwrBandTuneMemory);
    settings_.setValue("SortBy", common.sortBy);
    settings_.setValue("ShowColumns", common.showColumns);
    settings_.setValue("HBInterval", common.hbInterval);
    settings_.setValue("CQInterval", common.cqInterval);
    settings_.endGroup();
}

WindowSettings::Tuning WindowSettings::readTuning() const
{
    Tuning tuning;
    settings_.beginGroup("Tune");
    tuning.outputBufferMs = settings_.value("Audio/OutputBufferMs", 0).toInt();
    tuning.inputBufferFrames = settings_.value("Audio/InputBufferFrames", 1200).toInt();
    // The defaults 6, 2, 4 and 2 already lie in 0 to 7, so they pass threadPriority unchanged;
    // only a number put into the file by hand can be folded.
    tuning.audioThreadPriority = threadPriority(settings_.value("Audio/ThreadPriority", 6));
    tuning.notificationThreadPriority =
        threadPriority(settings_.value("Audio/NotificationThreadPriority", 2));
    tuning.decoderThreadPriority =
        threadPriority(settings_.value("Audio/DecoderThreadPriority", 4));
    tuning.networkThreadPriority =
        threadPriority(settings_.value("Network/NetworkThreadPriority", 2));
    settings_.endGroup();
    return tuning;
}

QList<CallDetail> WindowSettings::readHeardStations() const
{
    QList<CallDetail> stations;
    settings_.beginGroup("CallActivity");
    // Inside the group, allKeys also descends into child groups, so a callsign stored as "K1ABC/P"
    // comes back as that one key.
    for (auto const& key : settings_.allKeys()) {
        auto const entry = settings_.value(key).toMap();
        CallDetail station;
        station.call = key;
        station.snr = entry.value("snr", -64).toInt();
        station.grid = entry.value("grid", QString{}).toString();
        // Scale 0 takes the stored number as Hz; a value that does not convert or lies outside the
        // unsigned range reads as 0.
        station.dial = Radio::frequency(entry.value("dial", 0), 0);
        station.freq = entry.value("freq", 0).toInt();
        station.tdrift = entry.value("tdrift", 0).toFloat();
        station.ackTimestamp = entry.value("ackTimestamp").toDateTime();
        station.utcTimestamp = entry.value("utcTimestamp").toDateTime();
        station.submode = entry.value("submode", 0).toInt();
        stations.append(station);
    }
    settings_.endGroup();
    return stations;
}

void WindowSettings::writeHeardStations(QList<CallDetail> const& stations, QDateTime const& now,
                                        int agingMinutes)
{
    settings_.beginGroup("CallActivity");
    // Removing the empty key inside a group clears the whole group, so any station not in the list
    // is gone from the file.
    settings_.remove("");
    for (auto const& station : stations) {
        // The trimmed callsign is the key, so " K1ABC" and "K1ABC" share one entry and the later
        // one in the list wins.
        auto const call = station.call.trimmed();
        if (call.isEmpty())
            continue;
        // Integer division truncates: with a limit of 30, a station heard 1799 seconds ago gives
        // 29 and is kept, one heard 1800 seconds ago gives 30 and is left out; a timestamp after
        // now gives a negative age and is kept.
        if (agingMinutes != 0 && station.utcTimestamp.isValid() &&
            station.utcTimestamp.secsTo(now) / 60 >= agingMinutes)
            continue;
        settings_.setValue(call, stationEntry(station));
    }
    settings_.endGroup();
}
