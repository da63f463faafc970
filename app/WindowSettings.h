#pragma once

// The main window's own groups in the settings file of the active
// configuration, beside the groups of Configuration: "UI_Constructor" (window
// layout and what is shown), "Common" (offset, submode and its options, dial,
// output level and its per-band memories, table sorting and columns, loop
// intervals), "Tune" (buffer sizes and thread priorities that a user may put
// into the file by hand; never written) and "CallActivity" (the stations heard
// recently, one entry per callsign).
//
// Reading never fails: a missing key gives its default and a stored value of
// another type goes through Qt's conversions (a text that is no number reads as
// 0). A stored submode that names none reads as Normal, so a damaged file cannot
// keep the program from starting. Writing does not sync the file.

#include "base/Radio.h"
#include "engine/CallDetail.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantHash>
#include <QVariantMap>

class QSettings;

class WindowSettings
{
public:
    // Group "UI_Constructor". An empty byte array means nothing stored: the
    // window keeps its current geometry, state or splitter sizes.
    struct Layout
    {
        QByteArray geometry;
        QByteArray geometryNoControls;
        QByteArray state;
        QByteArray mainSplitter;
        QByteArray textHorizontalSplitter;
        QByteArray textVerticalSplitter;
        bool bandActivityVisible = true;
        qint64 timeDrift = 0; // ms
        bool showTooltips = true;
        bool showStatusbar = true;
        QString rxActivity; // HTML of the received-text pane
        bool bandHBActivityVisible = true;

        bool operator==(Layout const&) const = default;
    };

    // Group "Common".
    struct Common
    {
        int freq = 1500; // audio offset, Hz
        int subMode = 0; // always a submode number: 0, 1, 2, 4 or 8
        bool subModeHB = false;
        bool subModeHBAck = false;
        bool subModeMultiDecode = true;
        Radio::Frequency dialFreq = 14078000;
        int outAttenuation = 0;
        QVariantHash pwrBandTxMemory;
        QVariantHash pwrBandTuneMemory;
        QVariantMap sortBy;
        QVariantMap showColumns;
        int hbInterval = 0; // minutes
        int cqInterval = 0; // minutes

        bool operator==(Common const&) const = default;
    };

    // Group "Tune". The priorities are QThread::Priority values, 0 to 7: a
    // stored number is taken modulo 8 (9 reads as 1, -1 as 7).
    struct Tuning
    {
        int outputBufferMs = 0;
        int inputBufferFrames = 1200;
        int audioThreadPriority = 6;
        int notificationThreadPriority = 2;
        int decoderThreadPriority = 4;
        int networkThreadPriority = 2;

        bool operator==(Tuning const&) const = default;
    };

    explicit WindowSettings(QSettings& settings);

    // With readRxActivity false the stored received text is not read (the user
    // asked for a fresh start) and comes back empty.
    Layout readLayout(bool readRxActivity) const;
    void writeLayout(Layout const&);

    Common readCommon() const;
    void writeCommon(Common const&);

    Tuning readTuning() const;

    // Every stored station, callsigns with "/" included. Fields that are not
    // stored come back empty, 0 or invalid; a missing SNR reads as -64.
    QList<CallDetail> readHeardStations() const;
    // Replaces the stored stations by these, leaving out a station without
    // callsign and, with an aging limit (minutes, 0 = none), a station last
    // heard that many whole minutes or more before now. A station without a
    // valid last-heard time is kept.
    void writeHeardStations(QList<CallDetail> const& stations, QDateTime const& now,
                            int agingMinutes);

private:
    QSettings& settings_;
};
