// The built program keyed in split with transmit QSY allowed, on Hamlib's dummy
// rig behind rigctld, polled every second: with an offset of 1000 Hz the XIT
// is 500 Hz and the rig transmits 500 Hz below its dial, so that the tones
// (offset plus XIT) lie at 1500 Hz. Throughout a transmission, as the keyed
// rig is reported again and again, and after it, the program keeps its offset
// and the rig its transmit dial: the signal goes out where it was announced.

#include "tests/app/station/StationBench.h"

#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <set>

using namespace station;

TEST(StationSplit, AKeyedSplitTransmissionKeepsItsOffsetXitAndTransmitDial)
{
    StationBench bench;
    ASSERT_TRUE(bench.ready());
    {
        QSettings settings{bench.home.settingsFile(), QSettings::IniFormat};
        settings.setValue("Configuration/SplitMode", "split_mode_rig");
        settings.setValue("Configuration/TxQSYAllowed", true);
        settings.setValue("Configuration/Polling", 1);
        settings.setValue("Common/Freq", 1000);
    }
    constexpr quint64 dial = 7078000;
    constexpr quint64 txDial = dial - 500;

    Program station{bench.home, "split.log"};
    Api api{bench.apiPort};
    api.connect();
    ASSERT_EQ(dialOnceOnline(api, bench.rigctld), dial);
    auto const rigTxDial = [&] { return bench.rigctld.ask("i").value(0).toULongLong(); };
    auto const frequencies = [&] { return api.ask("RIG.GET_FREQ")["params"].toObject(); };
    // Receiving, the rig is put in split on the transmit dial.
    waitUntil([&] { return rigTxDial() == txDial; });
    EXPECT_EQ(bench.rigctld.ask("s", 2), (QStringList{"1", "VFOB"}));
    EXPECT_EQ(frequencies()["OFFSET"].toInteger(), 1000);

    qint64 const askedAt = nowMs();
    api.tell("TX.SEND_MESSAGE", peer + " HELLO");
    // Keyed from the next period's lead-in on.
    ASSERT_TRUE(waitUntilUtc(askedAt + 2 * periodMs(), [&] { return bench.ptt.on(); }))
        << "the message was not keyed";

    // Until the rig is released: what the rig transmits on, and what the
    // program reports. Its dial in use is the transmit dial once it has taken
    // a report of the keyed rig in split.
    std::set<quint64> txDials;
    std::set<qint64> offsets;
    bool keyedSplitReported = false;
    waitUntil([&] {
        txDials.insert(rigTxDial());
        auto const reported = frequencies();
        offsets.insert(reported["OFFSET"].toInteger());
        keyedSplitReported |= quint64(reported["DIAL"].toInteger()) == txDial;
        return !bench.ptt.on();
    });
    EXPECT_TRUE(keyedSplitReported) << "no report of the keyed rig in split was taken";
    EXPECT_EQ(txDials, std::set<quint64>{txDial});
    EXPECT_EQ(offsets, std::set<qint64>{1000});

    // Receiving again: the offset and the transmit dial are where they were.
    waitUntil([&] { return quint64(frequencies()["DIAL"].toInteger()) == dial; });
    EXPECT_EQ(frequencies()["OFFSET"].toInteger(), 1000);
    EXPECT_EQ(rigTxDial(), txDial);
    EXPECT_EQ(bench.rigctld.ask("f").value(0).toULongLong(), dial);

    station.terminate(SIGTERM, 10000);
    EXPECT_FALSE(station.running());
}
