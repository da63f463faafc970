// The frame queue of the message being sent, driven against the real compose
// box (the transmit editor) and the real codec: frame bits, type-ahead while a
// message goes out, the read-only box of checksummed commands, and the sent
// part of the box staying aligned with the sent text.

#include "engine/TxFrameQueue.h"

#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "engine/ComposeBox.h"
#include "engine/StationState.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/LoggedMessages.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"
#include "widgets/TransmitTextEdit.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The compose box as the main window has it: the transmit editor.
class EditorBox : public ComposeBox
{
public:
    QString text() const override { return edit.toPlainText(); }
    int charsSent() const override { return edit.charsSent(); }
    void setCharsSent(int n) override { edit.setCharsSent(n); }
    bool isDirty() const override { return edit.textChanged(); }
    void clearDirty() override { edit.clearTextChanged(); }
    void setReadOnly(bool readOnly) override { edit.setReadOnly(readOnly); }
    void replaceUnsentText(QString const& text, bool keepCursor) override
    {
        edit.replaceUnsentText(text, keepCursor);
    }

    // The operator types at the end of the box.
    void type(QString const& text)
    {
        edit.moveCursor(QTextCursor::End);
        edit.textCursor().insertText(text);
    }
    // The operator replaces everything after the sent part.
    void retypeUnsent(QString const& text)
    {
        auto cursor = edit.textCursor();
        cursor.setPosition(edit.charsSent());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

    TransmitTextEdit edit;
};

class FrameQueue : public ::testing::Test
{
protected:
    // Hands out the next frame and checks the box against the sent text.
    std::optional<TxFrameQueue::Echo> next()
    {
        auto echo = queue.prepareNextMessageFrame(box, inputs);
        QString sentWithoutBreaks = queue.textSent();
        sentWithoutBreaks.remove('\n');
        EXPECT_EQ(box.edit.charsSent(), sentWithoutBreaks.size());
        EXPECT_EQ(box.text().left(box.edit.charsSent()), sentWithoutBreaks);
        return echo;
    }

    // The frames the codec builds for a text.
    static Varicode::FrameList framesOf(QString const& text, bool forceData = false)
    {
        return Varicode::buildMessageFrames("W9XYZ", "FN42", "", text, true, forceData, 0);
    }

    StationConfiguration config;
    TxFrameQueue queue{config.context()};
    TxFrameQueue::Inputs inputs;
    EditorBox box;
};

TEST_F(FrameQueue, FrameBitsAndEchoesOfOneAndThreeFrameMessages)
{
    box.type("HELLO");
    auto echo = next();
    ASSERT_TRUE(echo);
    EXPECT_EQ(queue.nextFrameBits(), TxFrameQueue::First | TxFrameQueue::Last);
    EXPECT_EQ(echo->text, "W9XYZ: HELLO " + config->stored().eot() + " ");
    EXPECT_TRUE(echo->isLast);
    EXPECT_FALSE(next());
    EXPECT_TRUE(queue.nextFrameText().isEmpty());

    box.edit.clear();
    queue.resetMessageTransmitQueue();
    box.type("HELLO WORLD THIS IS A LONGER TEST OF THE FRAMES");
    auto const expected = framesOf("HELLO WORLD THIS IS A LONGER TEST OF THE FRAMES");
    ASSERT_EQ(expected.size(), 3);
    std::vector<int> bits;
    std::vector<bool> newLines;
    while (auto const e = next()) {
        bits.push_back(queue.nextFrameBits());
        newLines.push_back(e->isNewLine);
        EXPECT_EQ(queue.nextFrameText(), expected[int(bits.size()) - 1].first);
    }
    EXPECT_EQ(bits, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(newLines, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(queue.lastTxMessage(), "W9XYZ: HELLO WORLD THIS IS A LONGER TEST OF THE FRAMES");
}

// Its lines are the main window's, and its debug lines appear only when logging
// rules ask for them.
TEST_F(FrameQueue, LogsToTheMainWindowCategoryQuietlyUnlessAsked)
{
    box.type("HELLO WORLD THIS IS A LONGER TEST OF THE FRAMES");
    {
        LoggedMessages quiet{"mainwindow.velox"};
        ASSERT_TRUE(next());
        EXPECT_TRUE(quiet.all.isEmpty()) << quiet.all.join('\n').toStdString();
    }
    LoggedMessages debug{"mainwindow.velox", true};
    ASSERT_TRUE(next());
    ASSERT_EQ(debug.all.size(), 1);
    EXPECT_TRUE(debug.all[0].startsWith("total sent: 2")) << debug.all[0].toStdString();
}

TEST_F(FrameQueue, EditingDuringFrameTwoOfFourReplacesTheRestByDataFrames)
{
    QString const text = "Q1AAA: HELLO WORLD THIS IS A TEST MESSAGE TO YOU";
    ASSERT_EQ(framesOf(text).size(), 4);
    box.type(text);
    ASSERT_TRUE(next());
    ASSERT_TRUE(next());
    QString const sent = box.edit.sentText();
    EXPECT_EQ(sent, "W9XYZ: Q1AAA: HELLO ");
    EXPECT_EQ(queue.txFrameCount(), 4);

    box.retypeUnsent("GOODBYE MY FRIEND SEE YOU LATER");
    std::vector<std::pair<QString, int>> rest;
    while (next())
        rest.emplace_back(queue.nextFrameText(), queue.nextFrameBits());

    auto const data = framesOf("GOODBYE MY FRIEND SEE YOU LATER", true);
    ASSERT_EQ(rest.size(), data.size());
    QString tail;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        EXPECT_EQ(rest[i].first, data[int(i)].first);
        EXPECT_FALSE(rest[i].second & TxFrameQueue::First);
        tail += DecodedText(rest[i].first, rest[i].second, 0).message();
    }
    EXPECT_TRUE(rest.back().second & TxFrameQueue::Last);
    EXPECT_TRUE(box.text().startsWith(sent));
    EXPECT_EQ(box.text(), sent + tail);
    EXPECT_FALSE(box.edit.isReadOnly());
}

TEST_F(FrameQueue, ChecksummedCommandKeepsTheBoxReadOnlyUntilItEnds)
{
    box.type("Q1AAA MSG HELLO WORLD");
    ASSERT_TRUE(next());
    EXPECT_TRUE(box.edit.isReadOnly());
    ASSERT_TRUE(next());
    EXPECT_TRUE(box.edit.isReadOnly());
    EXPECT_FALSE(next());

    // A plain message leaves the box editable.
    box.edit.setReadOnly(false);
    box.edit.clear();
    queue.resetMessageTransmitQueue();
    box.type("HELLO WORLD THIS IS A TEST");
    ASSERT_TRUE(next());
    EXPECT_FALSE(box.edit.isReadOnly());
}

TEST_F(FrameQueue, TextTypedDuringTheLastFrameStartsANewMessageWithItsFirstBit)
{
    box.type("HELLO");
    auto const first = next();
    ASSERT_TRUE(first && first->isLast);

    box.type("HELLO WORLD THIS IS A TEST");
    auto echo = next();
    ASSERT_TRUE(echo);
    // Header frames of a message of its own, not data frames continuing the
    // previous one; its first frame carries the first-frame bit.
    auto const expected = framesOf("HELLO WORLD THIS IS A TEST");
    ASSERT_EQ(expected.size(), 2);
    EXPECT_EQ(queue.nextFrameText(), expected[0].first);
    EXPECT_EQ(queue.nextFrameBits(), TxFrameQueue::First);
    EXPECT_TRUE(echo->isNewLine);
    echo = next();
    ASSERT_TRUE(echo && echo->isLast);
    EXPECT_EQ(queue.nextFrameBits(), TxFrameQueue::Last);
    EXPECT_FALSE(next());
    // The sent text keeps the two messages on lines of their own.
    EXPECT_EQ(queue.lastTxMessage().count('\n'), 1);
    EXPECT_TRUE(queue.lastTxMessage().startsWith("W9XYZ: HELLO\n"));
}

TEST_F(FrameQueue, MacrosAreSubstitutedWithoutPruning)
{
    inputs.macros = {{"<MYGRID4>", "fn42"}};
    box.type("QTH <MYGRID4> <CALL>");
    ASSERT_TRUE(next());
    EXPECT_TRUE(box.text().contains("QTH FN42 <CALL>")) << box.text().toStdString();
}

// As the transmit sequencer's frame source the queue frames the compose box it
// was given, and echoes each frame handed out as transmitted, at the station's
// offset and the drift-corrected time; the request that finds no frame left
// echoes nothing.
TEST_F(FrameQueue, AsTheSequencersSourceItFramesItsOwnBoxAndEchoesEachFrame)
{
    PinnedClock clock{utcAt(12, 0, 15)};
    config.context().station().setAudioOffset(1234);
    auto owned = std::make_unique<EditorBox>();
    auto& composed = *owned;
    int inputsAsked = 0;
    queue.setComposeBox(std::move(owned), [&] {
        ++inputsAsked;
        return inputs;
    });
    QSignalSpy echoes{&queue, &TxFrameQueue::textDisplayed};
    QSignalSpy changes{&queue, &TxFrameQueue::framesChanged};
    TxSequencer::FrameSource& source = queue;

    QString const text = "HELLO WORLD THIS IS A LONGER TEST OF THE FRAMES";
    composed.type(text);
    auto const expected = framesOf(text);
    ASSERT_EQ(expected.size(), 3);
    for (auto const& frame : expected) {
        ASSERT_TRUE(source.prepareNextMessageFrame());
        EXPECT_EQ(source.nextFrameText(), frame.first);
        EXPECT_EQ(source.txFrameCount(), 3);
    }
    EXPECT_FALSE(source.prepareNextMessageFrame());
    EXPECT_TRUE(source.nextFrameText().isEmpty());

    ASSERT_EQ(echoes.size(), 3);
    QString shown;
    for (int i = 0; i < 3; ++i) {
        auto const& echo = echoes.at(i);
        shown += echo.at(0).toString();
        EXPECT_EQ(echo.at(1).toInt(), 1234);
        EXPECT_EQ(echo.at(2).toDateTime(), utcAt(12, 0, 15));
        EXPECT_TRUE(echo.at(3).toBool());
        EXPECT_EQ(echo.at(4).toBool(), i == 0);
        EXPECT_EQ(echo.at(5).toBool(), i == 2);
    }
    EXPECT_EQ(shown, "W9XYZ: " + text + " " + config->stored().eot() + " ");
    EXPECT_EQ(composed.edit.charsSent(), composed.text().size());
    EXPECT_EQ(changes.size(), 4);
    EXPECT_EQ(inputsAsked, 4);
}

TEST_F(FrameQueue, NothingToSend)
{
    EXPECT_FALSE(next());
    EXPECT_EQ(queue.txFrameCount(), 0);
    EXPECT_EQ(queue.popMessageFrame(), TxFrameQueue::Frame{});

    // As the sequencer's source before a compose box is set.
    TxSequencer::FrameSource& source = queue;
    EXPECT_FALSE(source.prepareNextMessageFrame());
}

TEST(StuckKey, RepeatedCharacters)
{
    for (auto const& [text, stuck] :
         std::vector<std::pair<char const*, bool>>{{"AAAAAA", true},
                                                   {"A A A ", true},
                                                   {"AAAAAAAAAAAA", true},
                                                   {"AAAAA", false},
                                                   {"AAAAAAB", false},
                                                   {"HELLO WORLD", false},
                                                   {"", false}})
        EXPECT_EQ(TxFrameQueue::isKeyStuck(text), stuck) << text;
}

} // namespace
