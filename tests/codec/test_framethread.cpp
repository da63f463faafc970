// The frame-building thread: one result per run, tagged with its request.

#include "codec/BuildMessageFramesThread.h"
#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// Holds the values of one sequencedResultReady signal: the request number, the preview text and
// the frame count.
struct Result
{
    quint64 sequence;
    QString text;
    int frames;
};

// Runs the threads and collects their results on this (the GUI) thread.
QList<Result> runAll(const QList<BuildMessageFramesThread*>& threads)
{
    QList<Result> results;
    int plain = 0;
    for (BuildMessageFramesThread* thread : threads) {
        // The threads are made with new and have no parent here; deleteLater on finish frees each
        // one.
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        // With qApp as the context, the lambdas are queued onto this thread, so plain and results
        // need no lock. plain counts the untagged signal, which must also fire once per run.
        QObject::connect(thread, &BuildMessageFramesThread::resultReady, qApp,
                         [&plain](const QString&, int) { ++plain; });
        QObject::connect(thread, &BuildMessageFramesThread::sequencedResultReady, qApp,
                         [&results](quint64 sequence, const QString& text, int frames) {
                             results.append({sequence, text, frames});
                         });
        thread->start(QThread::InheritPriority);
    }
    // results grows only through those queued calls, so the wait has to let this thread's events
    // run.
    waitUntil([&] { return results.size() >= threads.size(); });
    EXPECT_EQ(plain, threads.size());
    // Results come in finishing order, not in request order.
    return results;
}

BuildMessageFramesThread* thread(const QString& text, quint64 sequence = 0)
{
    // The sender is Q2DEF with grid FN42; sequence tags the result and defaults to 0.
    return new BuildMessageFramesThread("Q2DEF", "FN42", "", text, false, false, Varicode::Normal,
                                        nullptr, sequence);
}

} // namespace

TEST(BuildMessageFramesThread, EmptyTextGivesNoFrames)
{
    // Empty text still yields exactly one result, with zero frames.
    const QList<Result> results = runAll({thread("")});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].text, "");
    EXPECT_EQ(results[0].frames, 0);
}

TEST(BuildMessageFramesThread, PreviewIsWhatTheReceiverReads)
{
    const QList<Result> results = runAll({thread("CQ CQ CQ FN42"), thread("Q1ABC MSG HELLO")});
    ASSERT_EQ(results.size(), 2);
    for (const Result& result : results) {
        // Arrival order is not fixed, so each result is matched by frame count. The CQ line fits
        // one frame and is shown as "@ALLCALL CQ ..."; the MSG line takes more and ends with the
        // checksum16 of its body.
        if (result.frames == 1)
            EXPECT_EQ(result.text, "Q2DEF: @ALLCALL CQ CQ CQ FN42 ");
        else
            EXPECT_EQ(result.text, "Q2DEF: Q1ABC MSG HELLO " + Varicode::checksum16("HELLO"));
    }
}

TEST(BuildMessageFramesThread, ResultsCarryTheirRequestSoStaleOnesCanBeDropped)
{
    // Quick typing starts several threads; they may finish in any order. The
    // receiver keeps the newest request's number and shows only its result.
    QList<BuildMessageFramesThread*> threads;
    const QString typed = "Q1ABC MSG THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG";
    // Sequence s sends the first length - 8 + s characters, so sequence 8 sends the whole line.
    for (quint64 sequence = 1; sequence <= 8; ++sequence)
        threads << thread(typed.left(typed.length() - 8 + int(sequence)), sequence);
    const QList<Result> results = runAll(threads);
    ASSERT_EQ(results.size(), 8);

    const quint64 latest = 8;
    QString shown;
    for (const Result& result : results) {
        if (result.sequence == latest)
            shown = result.text;
    }
    // startsWith is used because a checksum follows the text.
    EXPECT_TRUE(shown.startsWith("Q2DEF: Q1ABC MSG THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG"));
    QList<quint64> sequences;
    for (const Result& result : results)
        sequences << result.sequence;
    // Sorted because arrival order varies; each request must report exactly once.
    std::sort(sequences.begin(), sequences.end());
    EXPECT_EQ(sequences, (QList<quint64>{1, 2, 3, 4, 5, 6, 7, 8}));
}
