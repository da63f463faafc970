// The built program when its rig goes away: rigctld ends, and the operator
// starts it again and answers the program's rig box with Retry. Once while a
// frame of a message is on the air, once while the station is idle and a
// message is asked for during the outage. Each time the program stops keying
// at once, keys and announces nothing while its rig is down (no TX.FRAME, no
// RIG.PTT), and once the rig is back it sends what was cut, whole, and what
// was asked for meanwhile: no message is lost.
//
// The program runs on a screen of its own (Xvfb) so that the operator can
// answer its box as at the keyboard, through xdotool: Retry by Tab from the
// default button and space, and by space alone once the box keeps its focus
// on Retry.

#include "tests/app/station/StationBench.h"

#include <QFile>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

using namespace station;

namespace {

// An X server of the test's own on a display no other program uses, and the
// operator's hands on it.
class OperatorScreen
{
public:
    OperatorScreen()
    {
        for (int number = 90 + int(nowMs() % 100); number < 300 && !running(); number += 7) {
            if (QFile::exists(QString{"/tmp/.X11-unix/X%1"}.arg(number)) ||
                QFile::exists(QString{"/tmp/.X%1-lock"}.arg(number)))
                continue;
            display_ = QString{":%1"}.arg(number);
            server_.start("Xvfb", {display_, "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
            if (!server_.waitForStarted(-1))
                return;
            // Up once its socket is there, or gone when the display was taken.
            waitUntil([&] {
                return server_.state() != QProcess::Running ||
                       QFile::exists(QString{"/tmp/.X11-unix/X%1"}.arg(number));
            });
        }
    }
    ~OperatorScreen()
    {
        server_.kill();
        server_.waitForFinished(-1);
    }

    bool running() const { return server_.state() == QProcess::Running; }
    QString const& display() const { return display_; }

    // The program's rig box is on the screen.
    bool rigBoxShown() { return !rigBoxes().isEmpty(); }

    // Answers the rig box with Retry; false when there is none. The box is
    // the same each time and keeps its focus where the last answer left it:
    // on its default button (OK, before Retry) the first time, on Retry after.
    bool retry()
    {
        auto const boxes = rigBoxes();
        if (boxes.isEmpty())
            return false;
        xdotool({"windowfocus", "--sync", boxes.front()});
        xdotool(answered_++ == 0 ? QStringList{"key", "Tab", "space"}
                                 : QStringList{"key", "space"});
        return true;
    }

    static bool haveXdotool() { return !QStandardPaths::findExecutable("xdotool").isEmpty(); }

private:
    QStringList rigBoxes()
    {
        return xdotool({"search", "--onlyvisible", "--name", "^Rig Control Error$"});
    }

    QStringList xdotool(QStringList const& arguments)
    {
        QProcess tool;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        tool.setProcessEnvironment(env);
        tool.start("xdotool", arguments);
        tool.waitForFinished(-1);
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    QProcess server_;
    QString display_;
    int answered_ = 0;
};

// Runs the event loop for `ms`.
void pauseFor(qint64 ms)
{
    qint64 const until = nowMs() + ms;
    waitUntil([&] { return nowMs() >= until; });
}

} // namespace

TEST(StationRig, SendsWhatARigFailureCutAndWhatWasAskedMeanwhileOnceTheRigIsBack)
{
    ASSERT_TRUE(OperatorScreen::haveXdotool()) << "xdotool is missing (scripts/setup.sh)";
    OperatorScreen screen;
    ASSERT_TRUE(screen.running()) << "no X server";
    StationBench bench;
    ASSERT_TRUE(bench.ready());

    Program station{bench.home,
                    "rig.log",
                    {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + screen.display(),
                     "QT_LOGGING_RULES=configuration.velox.debug=true"}};
    Api api{bench.apiPort};
    api.connect();
    ASSERT_EQ(dialOnceOnline(api, bench.rigctld), 7078000u);

    // What the program said it sent from the given count of TX.FRAME events
    // on, read back from their tones and joined as a receiver joins frames.
    auto const sentSince = [&](std::size_t from) {
        auto const all = api.events("TX.FRAME");
        std::vector<QJsonObject> const frames(all.begin() + qsizetype(from), all.end());
        return decodeReportedFrames(frames, nowMs()).join("").simplified();
    };
    // When the watch on rigctld first saw it keyed from `ms` on; 0: not yet.
    auto const keyedFrom = [&](qint64 ms) -> qint64 {
        for (auto const& [at, on] : bench.ptt.changes())
            if (on && at >= ms)
                return at;
        return 0;
    };
    auto const pttAnnounced = [&](bool on) {
        auto const reports = api.events("RIG.PTT");
        return std::count_if(reports.begin(), reports.end(), [on](QJsonObject const& report) {
            return report["params"].toObject()["PTT"].toBool() == on;
        });
    };
    // rigctld is down from `killedAt`: the box comes (the silent reopen
    // fails too), and while it is up nothing keys, plays or is announced.
    auto const whileDown = [&](qint64 killedAt, std::size_t frames) {
        waitUntil([&] { return !station.running() || screen.rigBoxShown(); });
        ASSERT_TRUE(station.running());
        EXPECT_TRUE(waitUntilUtc(nowMs() + periodMs(), [&] {
            return pttAnnounced(false) == pttAnnounced(true);
        })) << "a keying not announced as ended";
        // The box may come before the watch has polled rigctld since the kill.
        bench.ptt.read();
        EXPECT_FALSE(bench.ptt.onDuring(killedAt, nowMs() + 1));
        EXPECT_EQ(api.events("TX.FRAME").size(), frames);
    };
    // The operator starts rigctld again and answers Retry; the rig keys again
    // within two periods and the message is through when it has been quiet
    // for a whole period.
    auto const backAndSent = [&] {
        ASSERT_TRUE(bench.rigctld.restart());
        ASSERT_EQ(bench.rigctld.ask("F 7078000"), QStringList{"RPRT 0"});
        qint64 const retriedAt = nowMs();
        ASSERT_TRUE(screen.retry());
        ASSERT_TRUE(waitUntilUtc(retriedAt + 2 * periodMs(), [&] { return keyedFrom(retriedAt); }))
            << "not keyed again once the rig was back";
        ASSERT_TRUE(waitUntilUtc(retriedAt + 6 * periodMs(), [&] {
            auto const& changes = bench.ptt.changes();
            return !changes.back().second && nowMs() - changes.back().first > periodMs();
        }));
    };

    // Cut while keyed: two seconds into the first frame of a message.
    qint64 const askedAt = nowMs();
    api.tell("TX.SEND_MESSAGE", peer + " HELLO");
    ASSERT_TRUE(waitUntilUtc(askedAt + 2 * periodMs(), [&] { return keyedFrom(askedAt); }))
        << "the message was not keyed";
    qint64 const keyedAt = keyedFrom(askedAt);
    pauseFor(keyedAt + 2000 - nowMs());
    std::size_t const framesAtCut = api.events("TX.FRAME").size();
    ASSERT_GT(framesAtCut, 0u);
    qint64 const cutAt = nowMs();
    bench.rigctld.kill();
    whileDown(cutAt, framesAtCut);
    // The sound stops with the keying, well before the frame's transmission
    // would have ended (some 10 s later).
    qint64 const frameEnd =
        periodKeyedFor(keyedAt) + qint64(VELOX::Submode::txDuration(submode) * 1000);
    waitUntil([&] { return bench.output.recordedUntilMs() > frameEnd; });
    auto const after = bench.output.burst(cutAt + periodMs() / 5, frameEnd);
    EXPECT_FALSE(after.heard)
        << OutputRecorder::describe(after, periodKeyedFor(keyedAt)).toStdString();
    backAndSent();
    // The cut frame again, then the rest: the whole message after the cut.
    EXPECT_TRUE(sentSince(framesAtCut).contains(peer + " HELLO"))
        << sentSince(framesAtCut).toStdString();

    // Down while idle, with a message asked for a second into the outage.
    std::size_t const framesIdle = api.events("TX.FRAME").size();
    qint64 const downAt = nowMs();
    bench.rigctld.kill();
    pauseFor(1000);
    api.tell("TX.SEND_MESSAGE", peer + " AGAIN");
    whileDown(downAt, framesIdle);
    backAndSent();
    EXPECT_TRUE(sentSince(framesIdle).contains(peer + " AGAIN"))
        << sentSince(framesIdle).toStdString();

    station.terminate(SIGTERM, 10000);
    EXPECT_FALSE(station.running());
    EXPECT_EQ(station.exitCode(), 0);
}
