/*
 * Writes received and sent frames, and notices, into the pane's text document. displayTextForFreq
 * filters blocked senders and finds the block open at an offset through frameBlockNumbers_. It
 * then hands the frame to writeMessageTextToUI, which either appends to that block or opens a new
 * block headed by time and offset, and returns the block number for the map. Notices go in as bold
 * blocks after a blank separator, and withdrawNotice deletes them again. It shifts the stored
 * block numbers so that open messages keep pointing at their blocks. The double-click handler and
 * postNotice both defer their work to the event loop through single-shot timers.
 */
#include "views/ReceivedTextPane.h"

#include "base/DriftingDateTime.h"
#include "base/Radio.h"
#include "settings/Configuration.h"
#include "widgets/DialogPresenter.h"
#include "widgets/EventFilter.h"
#include "widgets/TransmitTextEdit.h"
#include "widgets/VELOXMessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>

namespace {

// With QtWarningMsg as the default, this category's debug output stays hidden unless it is enabled
// through logging rules, while warnings show.
Q_LOGGING_CATEGORY(receivedtextpane_velox, "receivedtextpane.velox", QtWarningMsg)

QString timeOfDay(QDateTime const& date)
{
    return date.time().toString(QStringLiteral("HH:mm:ss"));
}

// Moves the cursor to the end of the document, after an empty block that
// separates what comes next from the text before it.
void moveToFreshEnd(QTextCursor& cursor)
{
    // An empty last block is reused, whether the pane is empty or a separator is already there, so
    // blank lines never pile up; the caller's insertBlock then puts the new line after it.
    cursor.movePosition(QTextCursor::End);
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock();
}

} // namespace

ReceivedTextPane::ReceivedTextPane(QTextEdit& pane, Configuration const& configuration,
                                   QObject* parent)
    : QObject{parent}, pane_{pane}, configuration_{configuration}
{
    // The edit selects the word once the double click has passed the filter.
    pane_.viewport()->installEventFilter(new EventFilter::MouseButtonDblClick{
        this, [this](QMouseEvent*) {
            // The 150 ms delay leaves the edit time to make its own word selection from the same
            // double click, which the filter passes on by returning false.
            QTimer::singleShot(150, this, [this] {
                if (auto const word = pickSelectedWord(); !word.isEmpty())
                    emit wordPicked(word);
            });
            return false;
        }});
}

void ReceivedTextPane::postNotice(QString const& text)
{
    qCWarning(receivedtextpane_velox) << text;
    // The time is captured when the notice is posted, not when the timer fires, so a late write
    // still shows the moment of posting.
    QTimer::singleShot(0, this, [this, time = driftedCurrentDateTimeUtc(), text] {
        writeNoticeTextToUI(time, text);
    });
}

QString ReceivedTextPane::pickSelectedWord()
{
    auto const cursor = pane_.textCursor();
    auto const text = cursor.selectedText();
    if (text.isEmpty())
        return text;
    int const start = cursor.selectionStart();
    int const end = cursor.selectionEnd();
    QTextCursor wider{cursor};
    wider.setPosition(start);
    wider.movePosition(QTextCursor::PreviousCharacter);
    // The wider selection starts one character earlier and is one character longer; e.g. "12"
    // selected in "SNR -12" gives "-12".
    wider.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, end - start + 1);
    auto const widerText = wider.selectedText();
    // When the preceding character is not a sign, the pane's selection is left as it was.
    if (!widerText.startsWith('-') && !widerText.startsWith('+'))
        return text;
    pane_.setTextCursor(wider);
    return widerText;
}

bool ReceivedTextPane::isBlocked(QString const& text) const
{
    auto const blocklist = configuration_.rx_callsign_blocklist();
    if (blocklist.isEmpty())
        return false;
    // The sender is the part before the first colon, trimmed and upper-cased; e.g. "k1abc/p: hi"
    // gives "K1ABC/P". It matches either as it stands or as Radio::base_callsign returns it.
    auto const sender = text.section(':', 0, 0).trimmed().toUpper();
    return blocklist.contains(sender) || blocklist.contains(Radio::base_callsign(sender));
}

void ReceivedTextPane::displayTextForFreq(QString const& text, int freq, QDateTime const& date,
                                          bool isTx, bool isNewLine, bool isLast)
{
    // Only received frames are filtered. A blocked frame marks its offset so that the later frames
    // of that message, which may not carry the sender, are dropped as well.
    if (!isTx) {
        if (isBlocked(text)) {
            blockedOffsets_.insert(freq);
            return;
        }
        // At a blocked offset, a frame that starts or ends a message clears the mark. A starting
        // frame has already passed the blocklist above and is shown; a last frame is still
        // dropped.
        if (blockedOffsets_.contains(freq)) {
            if (isNewLine || isLast)
                blockedOffsets_.remove(freq);
            if (!isNewLine)
                return;
        }
    }

    // Each open block is stored under its offset, that offset's tens and the tens above. For
    // example, a block stored from 1234 sits under 1234, 1230 and 1240. A frame at 1237 misses
    // 1237 but finds 1230, and 1230 then becomes the key it is stored under.
    auto const tens = freq / 10 * 10;
    auto offset = freq;
    auto block = -1;
    if (frameBlockNumbers_.contains(freq)) {
        block = frameBlockNumbers_.value(freq);
    } else if (frameBlockNumbers_.contains(tens)) {
        block = frameBlockNumbers_.value(tens);
        offset = tens;
    } else if (frameBlockNumbers_.contains(tens + 10)) {
        block = frameBlockNumbers_.value(tens + 10);
        offset = tens + 10;
    }
    qCDebug(receivedtextpane_velox) << "existing block?" << block << offset;

    // A frame that starts a message drops whatever block was found, so it opens its own block
    // rather than joining the message next to it.
    if (isNewLine) {
        frameBlockNumbers_.remove(offset);
        frameBlockNumbers_.remove(tens);
        frameBlockNumbers_.remove(tens + 10);
        block = -1;
    }

    block = writeMessageTextToUI(date, text, offset, isTx, block);

    // The last frame of any message clears the whole map, not only its own keys, so every open
    // block ends there.
    if (isLast) {
        frameBlockNumbers_.clear();
    } else {
        frameBlockNumbers_.insert(offset, block);
        frameBlockNumbers_.insert(tens, block);
        frameBlockNumbers_.insert(tens + 10, block);
    }
}

int ReceivedTextPane::writeMessageTextToUI(QDateTime const& date, QString const& text, int freq,
                                           bool isTx, int block)
{
    auto* const document = pane_.document();
    QTextCursor cursor{document};

    // A block that is gone (the pane was emptied by hand) counts as none.
    auto const existing = block < 0 ? QTextBlock{} : document->findBlockByNumber(block);
    // A block that already holds the end-of-transmission marker is closed, so the frame opens a
    // new block.
    auto append = existing.isValid() && !existing.text().contains(configuration_.stored().eot());
    if (append) {
        cursor.setPosition(existing.position());
        cursor.movePosition(QTextCursor::EndOfBlock);
    } else {
        moveToFreshEnd(cursor);
    }

    // An acknowledgement or heartbeat report already shown under the same second.
    if (text.contains(QStringLiteral(" ACK ")) ||
        text.contains(QStringLiteral(" HEARTBEAT SNR "))) {
        auto const match = document->find(text);
        if (!match.isNull() && match.selectedText() == text &&
            match.block().text().trimmed().startsWith(timeOfDay(date))) {
            qCDebug(receivedtextpane_velox)
                << "found" << match.block().text() << "so not displaying...";
            return match.blockNumber();
        }
    }

    if (append) {
        cursor.insertText(text);
    } else {
        // A new block is written as HTML, so the text is escaped first. Line feeds become <br/>
        // and double spaces become non-breaking pairs, which HTML would otherwise collapse; e.g.
        // "A  B" keeps both spaces.
        auto escaped = text.toHtmlEscaped();
        escaped.replace(QStringLiteral("\n"), QStringLiteral("<br/>"));
        escaped.replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;"));
        // The resulting line reads like "12:00:05 - (1500) - HELLO".
        cursor.insertBlock();
        cursor.insertHtml(
            QStringLiteral("%1 - (%2) - %3").arg(timeOfDay(date)).arg(freq).arg(escaped));
    }

    auto written = cursor.block();
    // The kind is stored on the block the cursor ends in; withdrawNotice skips any block whose
    // state is above zero.
    written.setUserState(isTx ? 2 : 1);
    if (isTx)
        highlightBlock(written, configuration_.stored().tx_text_font(),
                       configuration_.stored().color_tx_foreground(), Qt::transparent);
    else
        highlightBlock(written, configuration_.stored().rx_text_font(),
                       configuration_.stored().color_rx_foreground(), Qt::transparent);

    pane_.setTextCursor(cursor);
    scrollToEnd();
    // This number is what displayTextForFreq stores, so the next frame at this offset appends
    // here.
    return cursor.blockNumber();
}

void ReceivedTextPane::writeNoticeTextToUI(QDateTime const& date, QString const& text)
{
    QTextCursor cursor{pane_.document()};
    // This leaves an empty block before the bold line, and withdrawNotice removes that block
    // together with the notice.
    moveToFreshEnd(cursor);
    cursor.insertBlock();
    cursor.insertHtml(
        QStringLiteral("<strong>%1 - %2</strong>").arg(timeOfDay(date), text.toHtmlEscaped()));
    pane_.moveCursor(QTextCursor::End);
    scrollToEnd();
}

void ReceivedTextPane::withdrawNotice(QString const& text)
{
    auto* const document = pane_.document();
    auto const line = QStringLiteral(" - ") + text;
    // The walk goes backwards from the last block, so a removal never shifts a block still to be
    // visited; after a removal it resumes at the block before the removed range.
    for (auto block = document->lastBlock(); block.isValid();) {
        // Message blocks written in this session carry their kind; restored
        // text carries none, and its notices are told by their text alone.
        if (block.userState() > 0 || !block.text().endsWith(line)) {
            block = block.previous();
            continue;
        }
        auto const previous = block.previous();
        // A blank block directly before the notice goes with it: removed is 2 with the blank and 1
        // without.
        auto const first = previous.isValid() && previous.text().isEmpty() ? previous : block;
        int const last = block.blockNumber();
        int const removed = last - first.blockNumber() + 1;
        // With the line break before the lines (after them at the top), so that
        // no empty line is left in their place.
        QTextCursor cursor{document};
        auto const before = first.previous();
        auto const after = block.next();
        // With a block before, the selection runs from the end of that block to the end of the
        // notice, which takes the line break before it. At the top, the selection runs from 0 to
        // the start of the next block, which takes the break after.
        if (before.isValid()) {
            cursor.setPosition(before.position() + before.length() - 1);
            cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(0);
            cursor.setPosition(after.isValid() ? after.position()
                                               : block.position() + block.length() - 1,
                               QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
        // Stored block numbers after the removed range move up by the count removed; e.g. removing
        // blocks 4 and 5 turns a stored 9 into 7. Numbers before the range stay as they are.
        for (auto& number : frameBlockNumbers_) {
            if (number > last)
                number -= removed;
        }
        block = before;
    }
}

void ReceivedTextPane::scrollToEnd()
{
    pane_.ensureCursorVisible();
    // After the cursor's line is brought into view, the bar is set to its maximum so the view ends
    // exactly at the document's end.
    pane_.verticalScrollBar()->setValue(pane_.verticalScrollBar()->maximum());
}

void ReceivedTextPane::clear()
{
    pane_.clear();
    // The map is emptied with the text because its numbers would otherwise name blocks that no
    // longer exist. blockedOffsets_ is kept, so a blocked message in progress stays hidden.
    frameBlockNumbers_.clear();
}

bool ReceivedTextPane::saveAs(QWidget* parent, QDate const& today) const
{
    auto const defaultPath =
        QDir{QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)}.filePath(
            QStringLiteral("skyloom-%1.txt").arg(today.toString(QStringLiteral("yyyyMMdd"))));
    QFileDialog dialog{parent, QObject::tr("Save As..."), defaultPath,
                       QObject::tr("Text files (*.txt);; All files (*)")};
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectNameFilter(QStringLiteral("*.txt"));
    // A cancelled dialog, or one with no file chosen, returns false without any message.
    if (DialogPresenter::current().run(dialog) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return false;
    auto const path = dialog.selectedFiles().constFirst();

    QFile file{path};
    // Truncate replaces an existing file's contents. The error is checked after close so that a
    // failed final write is reported as well.
    if (file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        QTextStream{&file} << pane_.toPlainText();
        file.close();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    // This is reached both when the file cannot be opened and when writing fails; errorString
    // gives the reason.
    VELOXMessageBox::critical_message(parent,
                                      QObject::tr("The received text could not be saved to %1")
                                          .arg(QDir::toNativeSeparators(path)),
                                      file.errorString());
    return false;
}
