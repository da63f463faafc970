/*
 * Implements the compose box with two documents: the widget's displayed document, which has undo
 * turned off and carries all formatting, and a plain QTextDocument inside source_mirror, which has
 * undo on and holds the normalized text. User edits reach on_textContentsChanged through
 * contentsChange. It either replays them into the source or, when characters were dropped,
 * rewrites the display, then formats everything again through highlight. Programmatic setters
 * write the source first and then change the display inside a suppression bracket, so the handler
 * does not replay their change. Undo and redo step the source and copy it to the display inside
 * brackets the handler ignores, while the key filter and selection handler keep edits out of the
 * first m_charsSent characters.
 */
#include "widgets/TransmitTextEdit.h"

#include "codec/Varicode.h"
#include "widgets/PillRenderer.h"
#include "widgets/font_as_stylesheet.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPalette>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <utility>

// The warning threshold leaves the qCDebug message in cursorShouldBeProtected silent unless the
// category is enabled at run time.
Q_LOGGING_CATEGORY(transmittextedit_velox, "transmittextedit.velox", QtWarningMsg)

namespace {

// The cursor movement a key stands for; NoMove for keys that edit in place.
QTextCursor::MoveOperation movementKeyEventToMoveOperation(QKeyEvent const* event)
{
    using K = QKeySequence;
    using M = QTextCursor;
    // The first entry whose sequence matches wins; the Move and Select variants of a key map to
    // the same operation because callers only look at where the cursor ends up.
    static std::pair<K::StandardKey, M::MoveOperation> const table[] = {
        {K::Delete, M::PreviousCharacter},
        {K::DeleteStartOfWord, M::StartOfWord},
        {K::DeleteEndOfWord, M::EndOfWord},
        {K::DeleteCompleteLine, M::StartOfLine},
        {K::DeleteEndOfLine, M::EndOfLine},
        {K::MoveToNextChar, M::Right},
        {K::SelectNextChar, M::Right},
        {K::MoveToPreviousChar, M::Left},
        {K::SelectPreviousChar, M::Left},
        {K::MoveToNextWord, M::WordRight},
        {K::SelectNextWord, M::WordRight},
        {K::MoveToPreviousWord, M::WordLeft},
        {K::SelectPreviousWord, M::WordLeft},
        {K::MoveToStartOfLine, M::StartOfLine},
        {K::SelectStartOfLine, M::StartOfLine},
        {K::MoveToEndOfLine, M::EndOfLine},
        {K::SelectEndOfLine, M::EndOfLine},
        {K::MoveToStartOfBlock, M::StartOfBlock},
        {K::SelectStartOfBlock, M::StartOfBlock},
        {K::MoveToEndOfBlock, M::EndOfBlock},
        {K::SelectEndOfBlock, M::EndOfBlock},
        {K::MoveToStartOfDocument, M::Start},
        {K::SelectStartOfDocument, M::Start},
        {K::MoveToEndOfDocument, M::End},
        {K::SelectEndOfDocument, M::End},
        {K::MoveToPreviousLine, M::Up},
        {K::SelectPreviousLine, M::Up},
        {K::MoveToNextLine, M::Down},
        {K::SelectNextLine, M::Down},
    };
    for (auto const& [key, move] : table) {
        if (event->matches(key))
            return move;
    }
    // eventFilter then probes with a cursor that does not move, so it tests the current selection.
    return M::NoMove;
}

bool isMovementKeyEvent(QKeyEvent const* event)
{
    return movementKeyEventToMoveOperation(event) != QTextCursor::NoMove;
}

// The word and line deletions, which reach further than the cursor's own place.
bool isDeleteKeyEvent(QKeyEvent const* event)
{
    return event->matches(QKeySequence::DeleteStartOfWord) ||
           event->matches(QKeySequence::DeleteEndOfWord) ||
           event->matches(QKeySequence::DeleteCompleteLine) ||
           event->matches(QKeySequence::DeleteEndOfLine);
}

int textLength(QTextDocument const* document)
{
    // Every document ends with a paragraph separator that characterCount includes, so an empty
    // document gives 0.
    return document->characterCount() - 1;
}

// Distances from the end of the text to the selection's start and end.
std::pair<int, int> cursorOffsetsFromEnd(QTextCursor const& cursor)
{
    int const end = textLength(cursor.document());
    // Example: text of length 10 with the selection 3..5 gives {7, 5}.
    return {end - cursor.selectionStart(), end - cursor.selectionEnd()};
}

void restoreOffsetsFromEnd(QTextCursor& cursor, std::pair<int, int> offsets)
{
    int const end = textLength(cursor.document());
    // Continuing the example: if the new length is 12, the selection becomes 5..7; if the new
    // length is 4, both ends clamp to 0.
    cursor.setPosition(std::clamp(end - offsets.first, 0, end));
    cursor.setPosition(std::clamp(end - offsets.second, 0, end), QTextCursor::KeepAnchor);
}

} // namespace

// The plain document that holds the authoritative text and the undo history,
// and the counters of the three brackets that tell the change handler where a
// change of the display comes from.
class TransmitTextEdit::source_mirror
{
public:
    // Anchor and position in the displayed document, not in the source.
    struct CursorState
    {
        int anchor;
        int position;
    };

    // The source document is parented to the edit widget, so Qt destroys it with the widget; the
    // mirror only holds the pointer.
    explicit source_mirror(TransmitTextEdit* edit)
        : m_edit{edit}, m_document{new QTextDocument{edit}}
    {
        m_document->setUndoRedoEnabled(true);
    }

    QString plainText() const { return m_document->toPlainText(); }
    QTextDocument* document() const { return m_document; }

    CursorState captureCursorState() const
    {
        auto const cursor = m_edit->textCursor();
        return {cursor.anchor(), cursor.position()};
    }

    void restoreCursorState(CursorState state)
    {
        // Clamped to the display's length because an undo may have shortened the text since the
        // capture.
        int const length = textLength(m_edit->document());
        auto cursor = m_edit->textCursor();
        cursor.setPosition(std::clamp(state.anchor, 0, length));
        cursor.setPosition(std::clamp(state.position, 0, length), QTextCursor::KeepAnchor);
        m_edit->setTextCursor(cursor);
    }

    void syncDocument(QString const& text)
    {
        // An unchanged text returns early, so it adds no step to the source history.
        if (plainText() == text)
            return;
        QTextCursor cursor{m_document};
        // The edit block makes the whole replacement one undo step.
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        cursor.endEditBlock();
        boundHistory();
    }

    void applyChange(int position, int removed, QString const& text)
    {
        // Example: position 8 against a source of length 5 becomes 5.
        int const at = std::clamp(position, 0, textLength(m_document));
        QTextCursor cursor{m_document};
        cursor.beginEditBlock();
        cursor.setPosition(at);
        if (removed > 0) {
            // The removal stops at the end of the text: at 3 with 10 removed in a text of length 6
            // removes 3..6.
            cursor.setPosition(std::min(at + removed, textLength(m_document)),
                               QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        if (!text.isEmpty())
            cursor.insertText(text);
        cursor.endEditBlock();
        boundHistory();
    }

    void replaceUnsentText(int charsSent, QString const& text)
    {
        replaceTail(m_document, charsSent, text);
        boundHistory();
    }

    // Replaces the display's text from charsSent on, in one edit block.
    void replaceVisibleUnsentText(int charsSent, QString const& text, bool keepCursor)
    {
        // Offsets are taken before the replacement, while the cursor still refers to the old text.
        auto const offsets = cursorOffsetsFromEnd(m_edit->textCursor());
        replaceTail(m_edit->document(), charsSent, text);
        if (keepCursor) {
            auto cursor = m_edit->textCursor();
            restoreOffsetsFromEnd(cursor, offsets);
            m_edit->setTextCursor(cursor);
        }
    }

    void replaceVisiblePlainText(QString const& text, bool keepCursor)
    {
        replaceVisibleUnsentText(0, text, keepCursor);
    }

    void syncDisplayFromSource(CursorState state, bool restoreCursor)
    {
        // The qualified calls reach QTextEdit's own versions: this class's toPlainText reads the
        // source, and its setPlainText would normalize and reset the sent count.
        if (m_edit->QTextEdit::toPlainText() != plainText())
            m_edit->QTextEdit::setPlainText(plainText());
        if (restoreCursor) {
            restoreCursorState(state);
        } else {
            m_edit->moveCursor(QTextCursor::End);
        }
    }

    void updateSentCache()
    {
        auto const text = plainText();
        // Example: a sent count of 12 after an undo has shortened the source to 8 becomes 8, and
        // m_sentText holds those 8 characters.
        m_edit->m_charsSent = std::clamp(m_edit->m_charsSent, 0, int(text.size()));
        m_edit->m_sentText = text.left(m_edit->m_charsSent);
    }

    // The brackets are depth counters, so they nest, and an unmatched end never pushes the depth
    // below zero.
    void beginSuppression() { ++m_suppressionDepth; }
    void endSuppression() { m_suppressionDepth = std::max(0, m_suppressionDepth - 1); }
    bool isSuppressing() const { return m_suppressionDepth > 0; }

    void beginSyncFromSource() { ++m_syncFromSourceDepth; }
    void endSyncFromSource() { m_syncFromSourceDepth = std::max(0, m_syncFromSourceDepth - 1); }
    bool isSyncingFromSource() const { return m_syncFromSourceDepth > 0; }

    void beginInternalMutation() { ++m_internalMutationDepth; }
    void endInternalMutation()
    {
        m_internalMutationDepth = std::max(0, m_internalMutationDepth - 1);
    }
    bool isInternalMutationActive() const { return m_internalMutationDepth > 0; }

private:
    // Keeps the first keep characters and replaces the rest: "ABCDEF" with keep 2 and "XY" gives
    // "ABXY"; keep 0 replaces everything.
    static void replaceTail(QTextDocument* document, int keep, QString const& text)
    {
        QTextCursor cursor{document};
        cursor.beginEditBlock();
        cursor.setPosition(std::clamp(keep, 0, textLength(document)));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.insertText(text);
        cursor.endEditBlock();
    }

    // A history longer than undoLimit steps starts again from the text as it
    // stands: a document with undo on keeps every removed character for as
    // long as it keeps its steps, so a box filled again and again (by an API
    // client, say) would grow without end.
    void boundHistory()
    {
        // QTextDocument::setPlainText resets the undo history, leaving the current text as the
        // only state.
        if (m_document->availableUndoSteps() > undoLimit)
            m_document->setPlainText(m_document->toPlainText());
    }

    // Back pointer to the owning widget; the mirror is deleted in the widget's destructor.
    TransmitTextEdit* m_edit;
    QTextDocument* m_document;
    // Depth of setter writes to the display whose change the handler must not replay into the
    // source.
    int m_suppressionDepth = 0;
    int m_syncFromSourceDepth = 0;
    int m_internalMutationDepth = 0;
};

// The handler bound to contentsChange relies on every member built here, so the mirror is created
// before any connection.
TransmitTextEdit::TransmitTextEdit(QWidget* parent)
    : QTextEdit{parent}, m_sourceMirror{new source_mirror{this}}
{
    connect(this, &QTextEdit::selectionChanged, this, &TransmitTextEdit::on_selectionChanged);
    // A bare cursor move without a selection change is checked as well.
    connect(this, &QTextEdit::cursorPositionChanged, this, &TransmitTextEdit::on_selectionChanged);
    connect(document(), &QTextDocument::contentsChange, this,
            &TransmitTextEdit::on_textContentsChanged);
    // The filter sees key presses before keyPressEvent and can stop those that would edit the sent
    // part.
    installEventFilter(this);
    // The history lives only in the source document.
    document()->setUndoRedoEnabled(false);
    m_pillRenderer = new PillRenderer{this, this};
}

TransmitTextEdit::~TransmitTextEdit()
{
    // The display document outlives this part of the object.
    disconnect(document(), nullptr, this, nullptr);
    // Deleted only after the disconnect above, because on_textContentsChanged dereferences it.
    delete m_sourceMirror;
}

QString TransmitTextEdit::normalizeText(QString const& text)
{
    auto const extended = Varicode::extendedChars();
    QString normalized;
    normalized.reserve(text.size());
    // toLatin1 yields 0 for characters outside Latin-1, so those pass only through the extended
    // set; a tab (9) or newline (10) is dropped.
    for (QChar const c : text.toUpper()) {
        int const code = static_cast<unsigned char>(c.toLatin1());
        if (code == 16 || code == 26 || (code >= 32 && code <= 127) ||
            extended.contains(c.toUpper())) {
            normalized.append(c);
        }
    }
    return normalized;
}

QString TransmitTextEdit::toPlainText() const
{
    return m_sourceMirror->plainText();
}

// The source is written first, so it already holds the new text when the display change arrives in
// the handler.
void TransmitTextEdit::setPlainText(QString const& text)
{
    m_sentText.clear();
    m_charsSent = 0;
    auto const normalized = normalizeText(text);
    m_sourceMirror->syncDocument(normalized);
    // An equal display emits no contentsChange, so the caches and formatting the handler would
    // otherwise update are set here.
    if (QTextEdit::toPlainText() == normalized) {
        m_sourceMirror->updateSentCache();
        m_lastText = normalized;
        m_textChanged = true;
        highlight();
        return;
    }
    // One edit block, so that the change handler sees one change: QTextEdit's
    // own setPlainText announces the emptied document first, and that passing
    // state would become a step of the undo history.
    m_sourceMirror->beginSuppression();
    auto const end = qScopeGuard([this] { m_sourceMirror->endSuppression(); });
    // Under suppression the handler skips replaying the change, finds the source already equal,
    // and then updates the caches and calls highlight.
    m_sourceMirror->replaceVisiblePlainText(normalized, false);
    moveCursor(QTextCursor::Start);
}

void TransmitTextEdit::clear()
{
    m_sentText.clear();
    m_charsSent = 0;
    m_sourceMirror->syncDocument(QString{});
    // Only a non-empty display emits a change for the handler to finish the work; an empty one is
    // finished below.
    if (!document()->isEmpty()) {
        m_sourceMirror->beginSuppression();
        auto const end = qScopeGuard([this] { m_sourceMirror->endSuppression(); });
        QTextEdit::clear();
        return;
    }
    m_sourceMirror->updateSentCache();
    m_lastText = QString{};
    m_textChanged = true;
    highlight();
}

void TransmitTextEdit::replaceUnsentText(QString const& text, bool keepCursor)
{
    auto const normalized = normalizeText(text);
    // The source is written before the display, and the display write is suppressed so the handler
    // does not apply the change a second time; the sent count stays as it was.
    m_sourceMirror->replaceUnsentText(m_charsSent, normalized);
    m_sourceMirror->beginSuppression();
    auto const end = qScopeGuard([this] { m_sourceMirror->endSuppression(); });
    m_sourceMirror->replaceVisibleUnsentText(m_charsSent, normalized, keepCursor);
}

void TransmitTextEdit::setCharsSent(int n)
{
    // Example: n of 20 with a text of 12 gives 12; a negative n is clamped to 0 in
    // updateSentCache.
    m_charsSent = std::min(n, int(toPlainText().size()));
    m_sourceMirror->updateSentCache();
    highlight();
}

void TransmitTextEdit::setFont(QFont const& font)
{
    m_font = font;
    highlight();
}

void TransmitTextEdit::setFont(QFont const& font, QColor const& foreground,
                               QColor const& background)
{
    m_font = font;
    m_foreground = foreground;
    m_background = background;
    highlight();
}

void TransmitTextEdit::highlight()
{
    // Formatting changes could call back into highlight, so a pass already running ends the nested
    // call.
    if (m_highlighting)
        return;
    m_highlighting = true;
    // Blocked signals and the internal bracket keep the formatting changes out of the source text.
    QSignalBlocker const blocker{document()};
    beginInternalDocumentMutation();
    auto const done = qScopeGuard([this] {
        endInternalDocumentMutation();
        m_highlighting = false;
    });
    // The order matters: the base pass rewrites every character's format, so running it after the
    // others would erase the strike through and the pills.
    highlightBase();
    highlightCharsSent();
    m_pillRenderer->applyPillHighlighting();
}

void TransmitTextEdit::highlightBase()
{
    for (auto block = document()->begin(); block.isValid(); block = block.next())
        highlightBlock(block, m_font, m_foreground, m_background);
}

void TransmitTextEdit::highlightCharsSent()
{
    if (m_charsSent == 0)
        return;
    QTextCursor cursor{document()};
    // The anchor stays at 0, so the selection covers the first m_charsSent characters; with 5
    // sent, 0..5 is struck through.
    cursor.setPosition(std::min(m_charsSent, textLength(document())), QTextCursor::KeepAnchor);
    QTextCharFormat sent;
    // The underline is cleared so the sent part shows the strike through alone.
    sent.setUnderlineStyle(QTextCharFormat::NoUnderline);
    sent.setUnderlineColor(QColor{});
    sent.setFontStrikeOut(true);
    cursor.mergeCharFormat(sent);
}

void TransmitTextEdit::undo()
{
    followSource(false);
}

void TransmitTextEdit::redo()
{
    followSource(true);
}

// One step of the source history, then the display made equal to the source.
void TransmitTextEdit::followSource(bool redo)
{
    auto* const source = m_sourceMirror->document();
    // With nothing to undo or redo, neither the text, the caches nor the changed flag are touched.
    if (!(redo ? source->isRedoAvailable() : source->isUndoAvailable()))
        return;
    // Captured before the step, so the cursor returns to the same place in the display afterwards.
    auto const cursor = m_sourceMirror->captureCursorState();
    if (redo)
        source->redo();
    else
        source->undo();
    m_sourceMirror->updateSentCache();
    m_lastText = m_sourceMirror->plainText();
    m_textChanged = true;
    {
        // The display copy runs with its signals blocked and inside both brackets, so it never
        // comes back into the source as an edit.
        m_sourceMirror->beginSyncFromSource();
        QSignalBlocker const blocker{document()};
        beginInternalDocumentMutation();
        auto const done = qScopeGuard([this] {
            endInternalDocumentMutation();
            m_sourceMirror->endSyncFromSource();
        });
        m_sourceMirror->syncDisplayFromSource(cursor, true);
    }
    // The copy from the source carries none of the earlier formatting, so all of it is applied
    // again.
    highlight();
}

void TransmitTextEdit::beginInternalDocumentMutation()
{
    m_sourceMirror->beginInternalMutation();
}

void TransmitTextEdit::endInternalDocumentMutation()
{
    m_sourceMirror->endInternalMutation();
}

bool TransmitTextEdit::cursorShouldBeProtected(QTextCursor const& cursor) const
{
    int const start = cursor.selectionStart();
    // Example with 5 sent: a selection starting at 5 is protected, one starting at 6 is not; with
    // nothing sent, no selection is protected.
    bool const inside = m_charsSent != 0 && m_charsSent >= start;
    if (inside)
        qCDebug(transmittextedit_velox)
            << "cursor in protected zone" << start << "<=" << m_charsSent;
    return inside;
}

void TransmitTextEdit::on_textContentsChanged(int position, int charsRemoved, int charsAdded)
{
    // Ignores the widget's own formatting and copies from the source, and events that neither add
    // nor remove characters.
    if (m_sourceMirror->isInternalMutationActive() || m_sourceMirror->isSyncingFromSource() ||
        (charsRemoved == 0 && charsAdded == 0)) {
        return;
    }
    auto const displayed = QTextEdit::toPlainText();
    auto const upper = displayed.toUpper();
    auto const normalized = normalizeText(displayed);
    bool const suppressing = m_sourceMirror->isSuppressing();
    // Clean means normalizing dropped no character, so only case differs between the display and
    // the normalized text.
    bool const clean = normalized == upper;
    // A change that leaves the text as it was (a format change of Qt's own) is
    // no change; a dropped character still has to leave the display.
    if (!suppressing && clean && normalized == m_lastText)
        return;

    // Example: typing "a" after "ABC" leaves "ABCa" in the document, while the uppercase font only
    // changes how it looks. "ABCA" is then clean, and "A" is inserted into the source at 3. A tab
    // gives "ABC\t" instead, which is not clean, so the display is rewritten to "ABC".
    if (clean) {
        if (!suppressing) {
            int const at = std::clamp(position, 0, int(m_sourceMirror->plainText().size()));
            m_sourceMirror->applyChange(at, charsRemoved, upper.mid(at, charsAdded));
        }
    } else {
        QSignalBlocker const blocker{document()};
        beginInternalDocumentMutation();
        auto const done = qScopeGuard([this] { endInternalDocumentMutation(); });
        // The rewrite keeps the selection's distance from the end and is bracketed, so it causes
        // no second pass through this handler.
        m_sourceMirror->replaceVisiblePlainText(normalized, true);
    }
    // This catches the source up after a rewrite of the display; after a replayed or suppressed
    // change the texts are equal and nothing is done.
    m_sourceMirror->syncDocument(normalized);

    m_sourceMirror->updateSentCache();
    m_textChanged = true;
    m_lastText = normalized;
    highlight();
}

void TransmitTextEdit::on_selectionChanged()
{
    auto cursor = textCursor();
    bool const inside = cursorShouldBeProtected(cursor);
    if (inside) {
        // Blocked so that setTextCursor does not call this slot again.
        QSignalBlocker const blocker{this};
        int const end = cursor.selectionEnd();
        int const sentEnd = std::min(m_charsSent, textLength(document()));
        // Example with 5 sent: a selection 2..8 becomes 5..8, and a click at 3 puts the cursor at
        // 5.
        cursor.setPosition(sentEnd);
        if (end > sentEnd)
            cursor.setPosition(end, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    // Remembered for eventFilter, which blocks editing keys while the cursor sits at the protected
    // boundary.
    m_protected = inside;
}

bool TransmitTextEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QTextEdit::eventFilter(watched, event);
    auto* const key = static_cast<QKeyEvent*>(event);
    // These keys are never filtered; undo and redo go on to keyPressEvent.
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
        key->key() == Qt::Key_Enter || key->matches(QKeySequence::Undo) ||
        key->matches(QKeySequence::Redo)) {
        return false;
    }
    // Marks the key ignored and returns true from the filter, so the edit never receives it.
    auto const swallow = [key] {
        key->setAccepted(false);
        return true;
    };
    auto const move = movementKeyEventToMoveOperation(key);
    // For a key that is not a movement, the probe does not move and tests the current selection.
    auto moved = textCursor();
    moved.movePosition(move);
    bool const touchesSent = cursorShouldBeProtected(moved);

    if (isDeleteKeyEvent(key)) {
        if (touchesSent)
            return swallow();
        // Deleting a word from just behind a blank reaches over the blank.
        auto const cursor = textCursor();
        if (cursor.position() > 0 && document()->characterAt(cursor.position() - 1).isSpace()) {
            auto further = cursor;
            further.movePosition(QTextCursor::Left);
            further.movePosition(move);
            if (cursorShouldBeProtected(further))
                return swallow();
        }
        return false;
    }
    // Typing or Backspace at the protected boundary passes only when the selection starts exactly
    // at the end of the sent part. With 5 sent and the cursor at 5, "X" is typed, but a Backspace
    // without a selection, which would remove the fifth sent character, is stopped.
    if (!isMovementKeyEvent(key) && (touchesSent || m_protected)) {
        auto const cursor = textCursor();
        if (cursor.selectionStart() != m_charsSent)
            return swallow();
        if (key->key() == Qt::Key_Backspace && !cursor.hasSelection())
            return swallow();
    }
    return false;
}

void TransmitTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Undo and redo always act on the source history, never on QTextEdit's own.
    if (event->matches(QKeySequence::Undo)) {
        undo();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redo();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool TransmitTextEdit::event(QEvent* event)
{
    // A tooltip the pill renderer handles goes no further; any other one goes to QTextEdit.
    if (event->type() == QEvent::ToolTip &&
        m_pillRenderer->handleTooltip(static_cast<QHelpEvent*>(event))) {
        return true;
    }
    return QTextEdit::event(event);
}

void TransmitTextEdit::paintEvent(QPaintEvent* event)
{
    // The pills are painted before QTextEdit paints the text.
    m_pillRenderer->paintPills(event);
    QTextEdit::paintEvent(event);
}

void setTextEditFont(QTextEdit* edit, QFont font)
{
    // Uppercase capitalization changes only how the text looks; the document keeps the case that
    // was typed.
    font.setCapitalization(QFont::AllUppercase);
    edit->setFont(font);
    edit->setFontFamily(font.family());
    edit->setFontItalic(font.style() != QFont::StyleNormal);
    edit->setFontPointSize(font.pointSize());
    edit->setFontUnderline(font.underline());
    edit->setFontWeight(font.weight());

    auto* const document = edit->document();
    document->setDefaultFont(font);
    QTextCursor cursor{document};
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(font);
    format.setFontCapitalization(QFont::AllUppercase);
    // Besides the widget, the current typing format and the document default, the font is merged
    // into every block's format.
    cursor.mergeBlockCharFormat(format);
    edit->updateGeometry();
}

void setTextEditStyle(QTextEdit* edit, QColor const& foreground, QColor const& background,
                      QFont const& font)
{
    // Colours and font go into both the style sheet and the palette.
    edit->setStyleSheet(QStringLiteral("QTextEdit { color:%1; background: %2; %3; }")
                            .arg(foreground.name(QColor::HexRgb), background.name(QColor::HexRgb),
                                 font_as_stylesheet(font)));
    auto palette = edit->palette();
    // Every colour group gets the same colours, so an inactive or disabled box looks the same.
    for (auto group : {QPalette::All, QPalette::Active, QPalette::Disabled, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Text, foreground);
    }
    edit->setPalette(palette);
    edit->setBackgroundRole(QPalette::Base);
    edit->setForegroundRole(QPalette::Text);
    edit->updateGeometry();
    edit->update();
}

void highlightBlock(QTextBlock const& block, QFont const& font, QColor const& foreground,
                    QColor const&)
{
    // The selection spans the block's text only, without its separator.
    QTextCursor cursor{block};
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // A fresh format, so that nothing of an earlier pass (the sent part's strike
    // through, pill spacing) is carried over.
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setFontCapitalization(QFont::AllUppercase);
    // Without a colour chosen yet the palette's text colour stays.
    if (foreground.isValid())
        format.setForeground(QBrush{foreground, Qt::SolidPattern});
    // setCharFormat replaces the format rather than merging into it.
    cursor.setCharFormat(format);
}
