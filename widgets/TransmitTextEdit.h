#pragma once

#include <QColor>
#include <QFont>
#include <QLoggingCategory>
#include <QTextCursor>
#include <QTextEdit>

class PillRenderer;
class QTextBlock;

Q_DECLARE_LOGGING_CATEGORY(transmittextedit_velox)

// The compose box. The operator types the outgoing message here; while it goes
// out frame by frame the leading characters already sent show struck through,
// cannot be edited, and typing goes on behind them.
//
// Two documents: the displayed one carries all visual formatting (pills, strike
// through, letter spacing), a plain source document holds the authoritative
// text (upper case, only what the codec can send) and the whole undo history.
// toPlainText() reads the source; everything that transmits uses it.
class TransmitTextEdit : public QTextEdit
{
public:
    explicit TransmitTextEdit(QWidget* parent = nullptr);
    ~TransmitTextEdit() override;

    // Upper case, then drops every character that is neither plain ASCII (32 to
    // 127, and the codes 16 and 26) nor one of Varicode::extendedChars().
    static QString normalizeText(QString const& text);

    QString toPlainText() const;

    // Starts over with nothing sent.
    void setPlainText(QString const& text);
    void clear();

    // Keeps the characters already sent and replaces the rest; with keepCursor
    // the selection keeps its distances from the end of the text.
    void replaceUnsentText(QString const& text, bool keepCursor);

    // Number of leading characters already transmitted, clamped to the text.
    void setCharsSent(int n);
    int charsSent() const { return m_charsSent; }
    QString sentText() const { return m_sentText; }

    // Set by every accepted change of the text; the transmit logic clears it
    // once it has framed the unsent text again.
    bool textChanged() const { return m_textChanged; }
    void clearTextChanged() { m_textChanged = false; }

    PillRenderer* pillRenderer() const { return m_pillRenderer; }

    // The font and colours of every character (the widget's own font stays).
    void setFont(QFont const& font);
    void setFont(QFont const& font, QColor const& foreground, QColor const& background);

    // Applies all formatting of the display again: font, sent part, pills.
    void highlight();

    // Undo and redo act on the source history; the display follows. It holds
    // up to undoLimit steps; once it is longer it starts again from the text
    // as it stands.
    static constexpr int undoLimit = 1000;
    void undo();
    void redo();

    // Format changes made inside this bracket never reach the source text.
    void beginInternalDocumentMutation();
    void endInternalDocumentMutation();

    // True when the cursor or its selection starts inside the sent part or at
    // its end.
    bool cursorShouldBeProtected(QTextCursor const& cursor) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class source_mirror;

    void on_textContentsChanged(int position, int charsRemoved, int charsAdded);
    void on_selectionChanged();
    void highlightBase();
    void highlightCharsSent();
    void followSource(bool redo);

    QString m_lastText;
    int m_charsSent = 0;
    QString m_sentText;
    bool m_protected = false;
    bool m_textChanged = false;
    QFont m_font;
    QColor m_foreground;
    QColor m_background;
    PillRenderer* m_pillRenderer = nullptr;
    bool m_highlighting = false;
    source_mirror* m_sourceMirror = nullptr;
};

// Styling shared with the main window's other text views.
void setTextEditFont(QTextEdit* edit, QFont font);
void setTextEditStyle(QTextEdit* edit, QColor const& foreground, QColor const& background,
                      QFont const& font);
void highlightBlock(QTextBlock const& block, QFont const& font, QColor const& foreground,
                    QColor const& background);
