#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

class Configuration;
class QTextEdit;
class QWidget;

// The received-text pane's writer: one block per message, headed by its time and
// audio offset. The frames of a message are appended to the block the message
// opened at its offset (offsets a few hertz apart count as one) until its last
// frame, or the end-of-transmission marker in the block, closes it. Frames from
// a blocked callsign, and the rest of their message, are not shown; a repeated
// acknowledgement or heartbeat report already on screen under the same second
// is shown once. Every message block carries its kind as the block's user
// state: 1 received, 2 transmitted; notices carry none.
//
// The received-text display and the frame queue's echo of each frame sent
// connect to the slots directly. A double click on a word of the pane offers
// it for the contact log (wordPicked). The pane and the settings belong to the
// window; GUI thread only.
class ReceivedTextPane : public QObject
{
    Q_OBJECT

public:
    ReceivedTextPane(QTextEdit& pane, Configuration const& configuration,
                     QObject* parent = nullptr);

public slots:
    // One frame of text at audio offset `freq`: `isNewLine` when it starts its
    // message, `isLast` when it ends it.
    void displayTextForFreq(QString const& text, int freq, QDateTime const& date, bool isTx,
                            bool isNewLine, bool isLast);
    // A line in bold, outside every message.
    void writeNoticeTextToUI(QDateTime const& date, QString const& text);
    // A notice that stays, stamped now on the drift-corrected clock and logged
    // as a warning. It is written from the event loop, so that a notice given
    // while the window is built follows the received text the settings bring
    // back.
    void postNotice(QString const& text);

public:
    // Writes one frame into block `block`, or a new block when it is -1 or
    // closed, and returns the number of the block that holds the text (or of
    // the block that already showed it).
    int writeMessageTextToUI(QDateTime const& date, QString const& text, int freq, bool isTx,
                             int block = -1);
    // Removes every notice line that says `text` (and the blank line before it),
    // also one brought back with the pane's saved text: a notice that no longer
    // holds. Open messages keep their blocks.
    void withdrawNotice(QString const& text);

    // Empties the pane and forgets every open block.
    void clear();
    // Forgets the offsets of blocked messages (the blocklist has changed).
    void clearBlockedOffsets() { blockedOffsets_.clear(); }

    // Asks for a file, by default "skyloom-<yyyyMMdd of `today`>.txt" in the
    // documents folder, and writes the pane's plain text into it. A file that
    // cannot be written is reported in a message box. True when written.
    bool saveAs(QWidget* parent, QDate const& today) const;

    // The text selected in the pane, with a sign just before selected digits
    // taken in (so "-12" of "SNR -12", not "12"), selected as it is returned;
    // empty when nothing is selected.
    QString pickSelectedWord();

    QMap<int, int> const& frameBlockNumbers() const { return frameBlockNumbers_; }
    QSet<int> const& blockedOffsets() const { return blockedOffsets_; }

signals:
    // The word the operator double-clicked, as pickSelectedWord gives it.
    void wordPicked(QString const& word);

private:
    bool isBlocked(QString const& text) const;
    void scrollToEnd();

    QTextEdit& pane_;
    Configuration const& configuration_;
    // Offset to the number of the block of the message open there, under the
    // offset used, its tens and the tens above.
    QMap<int, int> frameBlockNumbers_;
    // Offsets whose current message comes from a blocked callsign.
    QSet<int> blockedOffsets_;
};
