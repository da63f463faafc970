/*
 * Tests how ReceivedTextPane writes decoded frames and notices into a QTextEdit. Each message is
 * expected as its own block, preceded by an empty block, headed by "hh:mm:ss - (offset) - ", and
 * tagged by kind through userState. Frames at nearby offsets join an open block through
 * frameBlockNumbers until a first or last frame, or the end marker, closes it. The tests also
 * cover repeated acknowledgements, withdrawn and posted notices, picking a word, literal text, the
 * callsign blocklist, and saving through a scripted dialog presenter.
 */
#include "views/ReceivedTextPane.h"

#include "tests/engine/StationConfiguration.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include <QFile>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// A fixed UTC time, so every header reads 12:00:00 plus any offset in seconds.
QDateTime const noon{QDate{2026, 12, 12}, QTime{12, 0, 0}, Qt::UTC};

class ReceivedTextPaneTest : public ::testing::Test
{
protected:
    // The values go to the configuration; the blocklist subclass passes its list through here.
    explicit ReceivedTextPaneTest(StationConfiguration::Values const& values = {})
        : configuration{values}
    {
    }

    QString blockText(int number) const
    {
        return edit.document()->findBlockByNumber(number).text();
    }
    int blocks() const { return edit.document()->blockCount(); }
    // The message blocks' texts, without the separating empty blocks.
    QStringList messages() const
    {
        QStringList texts;
        for (auto block = edit.document()->begin(); block.isValid(); block = block.next())
            if (!block.text().isEmpty())
                texts << block.text();
        return texts;
    }
    // Neither first nor last frame of a message.
    void middle(QString const& text, int freq, QDateTime const& at = noon)
    {
        // All three flags are false. Elsewhere, the fifth flag marks a first frame and the sixth a
        // last frame. A true fourth flag gives block kind 2 and lets text through the blocklist.
        pane.displayTextForFreq(text, freq, at, false, false, false);
    }
    QString eot() { return configuration->stored().eot(); }

    StationConfiguration configuration;
    QTextEdit edit;
    // Declared after edit and configuration, so both exist before the pane is constructed with
    // them.
    ReceivedTextPane pane{edit, *configuration};
};

TEST_F(ReceivedTextPaneTest, FirstMessageIsTheSecondBlockWithItsHeaderAndKind)
{
    pane.displayTextForFreq("Q1AAA: HELLO", 1500, noon, false, true, false);
    pane.displayTextForFreq("Q9ZZZ: HI", 800, noon.addSecs(15), true, true, false);

    // Block 0 is the empty block before the first message.
    EXPECT_EQ(blockText(0), "");
    EXPECT_EQ(blockText(1), "12:00:00 - (1500) - Q1AAA: HELLO");
    EXPECT_EQ(edit.document()->findBlockByNumber(1).userState(), 1);
    EXPECT_EQ(blockText(2), "");
    EXPECT_EQ(blockText(3), "12:00:15 - (800) - Q9ZZZ: HI");
    EXPECT_EQ(edit.document()->findBlockByNumber(3).userState(), 2);
}

TEST_F(ReceivedTextPaneTest, FramesAFewHertzApartJoinOneBlockUntilANewMessageStarts)
{
    middle("ONE ", 1234);
    middle("TWO ", 1236);
    EXPECT_EQ(messages(), QStringList{"12:00:00 - (1234) - ONE TWO "});

    // 1229 finds the block through the tens above it (1230).
    middle("THREE ", 1229);
    EXPECT_EQ(messages(), QStringList{"12:00:00 - (1234) - ONE TWO THREE "});
    // The expected keys show 1234 kept exactly, together with 1230 and 1240 around it, and 1229
    // adding 1220 below. The joined offsets 1236 and 1229 are not keys themselves.
    EXPECT_EQ(pane.frameBlockNumbers().keys(), (QList<int>{1220, 1230, 1234, 1240}));

    // A new message at an offset whose tens are taken keeps them for its header.
    pane.displayTextForFreq("NEW ", 1236, noon, false, true, false);
    EXPECT_EQ(messages(),
              (QStringList{"12:00:00 - (1234) - ONE TWO THREE ", "12:00:00 - (1230) - NEW "}));
}

TEST_F(ReceivedTextPaneTest, ALastFrameForgetsTheMessagesOpenAtEveryOffset)
{
    middle("AT 1000 ", 1000);
    middle("AT 2000 ", 2000);
    // The last frame at 1000 also closes the message open at 2000, so MORE starts a new block.
    pane.displayTextForFreq("END", 1000, noon, false, false, true);
    middle("MORE", 2000);

    EXPECT_EQ(messages(),
              (QStringList{"12:00:00 - (1000) - AT 1000 END", "12:00:00 - (2000) - AT 2000 ",
                           "12:00:00 - (2000) - MORE"}));
    // Key 2000 is there again, now for the block that MORE started.
    EXPECT_TRUE(pane.frameBlockNumbers().contains(2000));
}

TEST_F(ReceivedTextPaneTest, ABlockHoldingTheEndMarkerIsNeverAppendedTo)
{
    auto const closed = pane.writeMessageTextToUI(noon, "DONE " + eot(), 1500, false);
    // The closed block number is passed as the block to extend, yet a new block is expected
    // because that block ends with the end marker.
    auto const next = pane.writeMessageTextToUI(noon, "AFTER", 1500, false, closed);
    EXPECT_NE(next, closed);
    EXPECT_EQ(messages(),
              (QStringList{"12:00:00 - (1500) - DONE " + eot(), "12:00:00 - (1500) - AFTER"}));
}

TEST_F(ReceivedTextPaneTest, RepeatedAcknowledgementsInOneSecondAreShownOnce)
{
    auto const ack = QStringLiteral("Q1AAA: Q9ZZZ ACK -12");
    auto const first = pane.writeMessageTextToUI(noon, ack, 780, false);
    // Half a second later, the same acknowledgement at the same offset returns the first block
    // number and adds nothing.
    EXPECT_EQ(pane.writeMessageTextToUI(noon.addMSecs(500), ack, 780, false), first);
    EXPECT_EQ(messages().size(), 1);

    // A second later, or without " ACK " or " HEARTBEAT SNR ", it is shown again.
    pane.writeMessageTextToUI(noon.addSecs(1), ack, 780, false);
    pane.writeMessageTextToUI(noon, "Q1AAA: Q9ZZZ SNR -12", 780, false);
    pane.writeMessageTextToUI(noon, "Q1AAA: Q9ZZZ SNR -12", 780, false);
    // One ack plus the ack one second later, plus the two SNR lines, makes four messages.
    EXPECT_EQ(messages().size(), 4);

    auto const report = QStringLiteral("Q1AAA: @HB HEARTBEAT SNR -05 ");
    auto const shown = pane.writeMessageTextToUI(noon, report, 900, false);
    // The heartbeat report is deduplicated in the same way as the ack.
    EXPECT_EQ(pane.writeMessageTextToUI(noon, report, 900, false), shown);
}

// A notice that no longer holds goes with its blank line, also from text
// brought back without block kinds, while a message open after it goes on in
// its own block.
TEST_F(ReceivedTextPaneTest, AWithdrawnNoticeLeavesNoLineAndOpenMessagesGoOn)
{
    QString const notice = "No audio input device chosen";
    pane.writeNoticeTextToUI(noon, notice);
    middle("FIRST ", 1500);
    pane.writeNoticeTextToUI(noon.addSecs(1), notice);
    pane.writeNoticeTextToUI(noon.addSecs(2), "Another notice");
    middle("OPEN ", 800);

    // Both copies of the notice go, each with its blank block, leaving three messages and their
    // three blank blocks, six blocks in all.
    pane.withdrawNotice(notice);
    EXPECT_EQ(messages(), (QStringList{"12:00:00 - (1500) - FIRST ", "12:00:02 - Another notice",
                                       "12:00:00 - (800) - OPEN "}));
    EXPECT_EQ(blocks(), 6);
    // Both open messages still extend their own blocks after the block numbers shifted.
    middle("MORE", 800);
    middle("ALSO", 1500);
    EXPECT_EQ(messages(),
              (QStringList{"12:00:00 - (1500) - FIRST ALSO", "12:00:02 - Another notice",
                           "12:00:00 - (800) - OPEN MORE"}));

    // The pane's saved text, brought back at the next start.
    pane.writeNoticeTextToUI(noon.addSecs(3), notice);
    // Rebuilding from HTML drops the block kinds, yet the notice is still expected to be found and
    // removed by its text.
    edit.setHtml(edit.toHtml());
    pane.withdrawNotice(notice);
    EXPECT_FALSE(edit.toPlainText().contains(notice));
    EXPECT_EQ(messages().size(), 3);
}

// A notice posted now is written from the event loop with the time it was
// posted at, after what was written meanwhile.
TEST_F(ReceivedTextPaneTest, APostedNoticeFollowsWhatIsWrittenBeforeTheEventLoopRuns)
{
    PinnedClock clock{noon};
    // Posted at the pinned 12:00:00, and written only once the event loop runs.
    pane.postNotice("Sound input lost");
    clock.advance(5000);
    middle("HELLO", 1500, noon.addSecs(5));
    EXPECT_EQ(messages(), QStringList{"12:00:05 - (1500) - HELLO"});
    // Running the queued event writes the notice after HELLO but with its posting time.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages(),
              (QStringList{"12:00:05 - (1500) - HELLO", "12:00:00 - Sound input lost"}));
}

// The picked word takes in a sign just before it, and the pane's selection
// grows to match; a word without one, or one at the very start, stays as it is.
TEST_F(ReceivedTextPaneTest, APickedWordTakesInTheSignBeforeIt)
{
    edit.setPlainText("SNR -12 +05 Q1AAA 7");
    struct Case
    {
        int start;
        int end;
        QString word;
    };
    for (auto const& c : {Case{5, 7, "-12"}, Case{9, 11, "+05"}, Case{12, 17, "Q1AAA"},
                          Case{0, 3, "SNR"}, Case{18, 19, "7"}, Case{4, 4, ""}}) {
        SCOPED_TRACE(c.word.toStdString());
        auto cursor = edit.textCursor();
        cursor.setPosition(c.start);
        cursor.setPosition(c.end, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
        EXPECT_EQ(pane.pickSelectedWord(), c.word);
        EXPECT_EQ(edit.textCursor().selectedText(), c.word);
    }
}

// A double click selects the word under the pointer, and the pane offers it
// once the edit has selected it.
TEST_F(ReceivedTextPaneTest, ADoubleClickedWordIsOffered)
{
    edit.setPlainText("SNR -12 dB");
    edit.resize(400, 100);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy picked{&pane, &ReceivedTextPane::wordPicked};
    auto cursor = edit.textCursor();
    // Position 6 lies inside "12", so the word picked should take in the minus sign before it.
    cursor.setPosition(6);
    QPoint const at = edit.cursorRect(cursor).center();
    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, at);
    // The signal may arrive only after the edit finishes its own selection, so the test waits for
    // it.
    ASSERT_TRUE(picked.wait(10000));
    EXPECT_EQ(picked.at(0).at(0).toString(), "-12");
}

TEST_F(ReceivedTextPaneTest, TextIsShownLiterally)
{
    pane.displayTextForFreq("A<B & C\nD  E", 1500, noon, false, true, false);
    middle(" <i>&amp;", 1500);
    EXPECT_EQ(edit.toPlainText(), "\n12:00:00 - (1500) - A<B & C\nD  E <i>&amp;");
    // Only two blocks, so the newline inside the message text does not start a new block, and the
    // markup-like text stays as typed.
    EXPECT_EQ(blocks(), 2);
}

class BlockedReceivedTextPaneTest : public ReceivedTextPaneTest
{
protected:
    BlockedReceivedTextPaneTest() : ReceivedTextPaneTest{{{"RXCallsignBlocklist", "Q1AAA"}}} {}
};

TEST_F(BlockedReceivedTextPaneTest, ABlockedSendersMessageIsHiddenToItsEnd)
{
    // The "/P" suffix is still matched against the blocked callsign.
    pane.displayTextForFreq("Q1AAA/P: HELLO ", 1500, noon, false, true, false);
    middle("MORE OF IT ", 1500);
    pane.displayTextForFreq("THE END", 1500, noon, false, false, true);
    EXPECT_TRUE(messages().isEmpty());
    // The last frame ends the hiding at 1500.
    EXPECT_FALSE(pane.blockedOffsets().contains(1500));

    pane.displayTextForFreq("Q1AAA: AGAIN ", 1500, noon, false, true, false);
    pane.displayTextForFreq("Q2BBB: SHOWN", 1500, noon, false, true, false);
    // A first frame from another sender is shown at the same offset, and so is the blocked call
    // when the fourth flag is set.
    pane.displayTextForFreq("Q1AAA: SENT BY US", 1500, noon, true, true, false);
    EXPECT_EQ(messages(), (QStringList{"12:00:00 - (1500) - Q2BBB: SHOWN",
                                       "12:00:00 - (1500) - Q1AAA: SENT BY US"}));
}

TEST_F(ReceivedTextPaneTest, SaveAsWritesThePaneOrSaysWhyNot)
{
    QTemporaryDir dir;
    ScriptedPresenter presenter;
    // Queues one answer for the next dialog shown: select the path and accept.
    auto choose = [&presenter](QString const& path) {
        presenter.then([path](QDialog& dialog) {
            dynamic_cast<QFileDialog&>(dialog).selectFile(path);
            return int{QDialog::Accepted};
        });
    };
    pane.writeMessageTextToUI(noon, "HELLO", 1500, false);

    choose(dir.filePath("saved.txt"));
    EXPECT_TRUE(pane.saveAs(nullptr, noon.date()));
    QFile saved{dir.filePath("saved.txt")};
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved bytes equal the pane's plain text, leading newline included.
    EXPECT_EQ(saved.readAll(), "\n12:00:00 - (1500) - HELLO");
    EXPECT_TRUE(presenter.shown().back().title == "Save As...");

    choose(dir.filePath("missing/folder/saved.txt"));
    EXPECT_FALSE(pane.saveAs(nullptr, noon.date()));
    // The file dialog plus a critical message box bring the total shown to three.
    ASSERT_EQ(presenter.shown().size(), 3u);
    EXPECT_EQ(presenter.shown().back().icon, QMessageBox::Critical);
    EXPECT_TRUE(presenter.shown().back().text.contains("missing"));

    // No answer is queued, so the file dialog counts as cancelled; it is the only dialog added.
    EXPECT_FALSE(pane.saveAs(nullptr, noon.date())); // cancelled
    EXPECT_EQ(presenter.shown().size(), 4u);
}

} // namespace
