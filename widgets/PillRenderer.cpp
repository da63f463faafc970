/*
 * Shows directed-message tokens in a transmit editor as rounded, coloured pills behind their text.
 * DirectedMessageHighlighter tags token ranges with a colour and a token number. The renderer
 * widens the document margin and line height, and puts fixed letter spacing on the space after
 * each pill to make room. On each paint it rebuilds pill rectangles from the text layout, pushes
 * overlapping neighbours on the same line apart, and fills them on the viewport. refreshPillState
 * reapplies margin, line height, highlighting and spacing in that order, and handleTooltip shows
 * the tooltip of the range under the mouse.
 */
#include "widgets/PillRenderer.h"

#include "codec/DirectedMessageHighlighter.h"
#include "widgets/TransmitTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

constexpr double pillMargin = 8.0;
// A proportional line height in percent, leaving room above and below the text for the pills.
constexpr int pillLineHeight = 140;
// The fraction of a line's leading, its height minus the cap height, added above and below the
// capitals.
constexpr double padFactor = 0.35;
constexpr double growX = 8.0;
constexpr double growY = 3.0;
constexpr double minimumGap = 5.0;
constexpr double minimumTextClearance = 5.0;
constexpr double leftmostEdge = 1.0;
// The absolute letter spacing, in pixels, given to the space after a pill. The larger value is
// used when another pill starts right after that space. isPillSpacing recognises these two values.
constexpr double spaceAfterPill = 8.0;
constexpr double spaceBetweenPills = 21.0;

constexpr int pillColorProperty = DirectedMessageHighlighter::PillColorProperty;
constexpr int pillIdProperty = DirectedMessageHighlighter::TokenNumberProperty;

bool isPill(QTextLayout::FormatRange const& range)
{
    // Only ranges the highlighter tagged with a pill colour count as pills.
    return range.format.hasProperty(pillColorProperty);
}

double snapToHalfPixel(double x)
{
    // Rounds to the nearest half pixel: 3.3 gives 3.5, and 3.2 gives 3.0.
    return std::round(2.0 * x) / 2.0;
}

// Letter spacing that this renderer set, and no other.
bool isPillSpacing(double spacing)
{
    // Adding 1 on both sides lets qFuzzyCompare, which fails for values near zero, compare small
    // spacings.
    return qFuzzyCompare(1.0 + spacing, 1.0 + spaceAfterPill) ||
           qFuzzyCompare(1.0 + spacing, 1.0 + spaceBetweenPills);
}

} // namespace

// The margin and first block's format are saved before they change, so applyLineHeight and
// refreshPillState can put them back when pills are off.
PillRenderer::PillRenderer(TransmitTextEdit* edit, QObject* parent)
    : QObject{parent}, m_edit{edit}, m_highlighter{new DirectedMessageHighlighter{
                                         edit->document()}},
      m_savedMargin{edit->document()->documentMargin()},
      m_savedBlockFormat{edit->document()->begin().blockFormat()}
{
    auto* const document = edit->document();
    // The document's signals are blocked while the margin and line height change, and the change
    // is bracketed by the editor's internal-mutation calls.
    QSignalBlocker const blocker{document};
    edit->beginInternalDocumentMutation();
    document->setDocumentMargin(pillMargin);
    QTextCursor cursor{document};
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(pillLineHeight, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
    edit->endInternalDocumentMutation();
}

void PillRenderer::setEnabled(bool on)
{
    // Returning on an unchanged state avoids a needless rehighlight.
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_highlighter->setEnabled(on);
    m_edit->highlight();
}

void PillRenderer::setPillColors(PillColorScheme const& colors)
{
    m_highlighter->setPillColors(colors);
}

void PillRenderer::setSelectedCallsign(QString const& callsign)
{
    // A change only in letter case does not rehighlight. The callsign is then kept upper-cased.
    if (callsign.compare(m_selectedCallsign, Qt::CaseInsensitive) == 0)
        return;
    m_selectedCallsign = callsign.toUpper();
    m_highlighter->setSelectedCallsign(m_selectedCallsign);
    m_edit->highlight();
}

void PillRenderer::applyPillHighlighting()
{
    refreshPillState();
}

void PillRenderer::refreshPillState()
{
    // Order matters here: rehighlight sets the format ranges that applyPillLetterSpacing reads.
    // Old spacing is cleared first, so spacing left over from pills that have moved does not
    // remain.
    m_edit->document()->setDocumentMargin(m_enabled ? pillMargin : m_savedMargin);
    applyLineHeight(m_enabled);
    m_highlighter->rehighlight();
    clearPillLetterSpacing();
    if (m_enabled)
        applyPillLetterSpacing();
    m_edit->viewport()->update();
}

void PillRenderer::applyLineHeight(bool on)
{
    // When off, the saved first-block line height and type are restored. Blocks that already match
    // are skipped, so unchanged blocks are not rewritten.
    qreal const height = on ? pillLineHeight : std::trunc(m_savedBlockFormat.lineHeight());
    int const type =
        on ? int{QTextBlockFormat::ProportionalHeight} : m_savedBlockFormat.lineHeightType();
    for (auto block = m_edit->document()->begin(); block.isValid(); block = block.next()) {
        auto format = block.blockFormat();
        if (format.lineHeight() == height && format.lineHeightType() == type)
            continue;
        format.setLineHeight(height, type);
        QTextCursor{block}.setBlockFormat(format);
    }
}

void PillRenderer::clearPillLetterSpacing()
{
    auto* const document = m_edit->document();
    auto const defaultFont = document->defaultFont();
    QTextCharFormat restore;
    restore.setFontLetterSpacingType(defaultFont.letterSpacingType());
    restore.setFontLetterSpacing(defaultFont.letterSpacing());
    // Spans are collected first and changed afterwards, because merging char formats splits and
    // merges fragments while the loop walks them.
    std::vector<std::pair<int, int>> spans;
    for (auto block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            auto const fragment = it.fragment();
            auto const format = fragment.charFormat();
            if (format.fontLetterSpacingType() == QFont::AbsoluteSpacing &&
                isPillSpacing(format.fontLetterSpacing())) {
                spans.emplace_back(fragment.position(), fragment.length());
            }
        }
    }
    for (auto const& [position, length] : spans) {
        QTextCursor cursor{document};
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(restore);
    }
}

void PillRenderer::applyPillLetterSpacing()
{
    auto* const document = m_edit->document();
    std::vector<std::pair<int, double>> spaces;
    for (auto block = document->begin(); block.isValid(); block = block.next()) {
        auto const* const layout = block.layout();
        if (!layout)
            continue;
        // For each token id this keeps the furthest end over all its ranges, plus the start of
        // every pill range in the block.
        std::map<int, int> pillEnds;
        std::set<int> rangeStarts;
        for (auto const& range : layout->formats()) {
            if (!isPill(range))
                continue;
            int const id = range.format.property(pillIdProperty).toInt();
            int& end = pillEnds.try_emplace(id, 0).first->second;
            end = std::max(end, range.start + range.length);
            rangeStarts.insert(range.start);
        }
        auto const text = block.text();
        for (auto const& [id, end] : pillEnds) {
            // Only a space right after a pill is widened. In "AB CD" with pills at 0–2 and 3–5,
            // the space at 2 is followed by a range start at 3, so it gets 21 px. A trailing space
            // gets 8 px.
            if (end < text.size() && text.at(end) == QLatin1Char(' '))
                spaces.emplace_back(block.position() + end, rangeStarts.count(end + 1)
                                                                ? spaceBetweenPills
                                                                : spaceAfterPill);
        }
    }
    for (auto const& [position, spacing] : spaces) {
        QTextCursor cursor{document};
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(spacing);
        cursor.mergeCharFormat(format);
    }
}

void PillRenderer::separatePills(std::vector<Pill>& pills)
{
    // Pills are sorted by left edge, then each neighbouring pair is checked once, from left to
    // right.
    std::sort(pills.begin(), pills.end(),
              [](auto const& a, auto const& b) { return a.pill.left() < b.pill.left(); });
    for (std::size_t i = 1; i < pills.size(); ++i) {
        auto& previous = pills[i - 1];
        auto& current = pills[i];
        // The overlap includes the minimum gap. With a previous right edge of 100 and a current
        // left edge of 98, it is 2 + 5 = 7, so each side gives 3.5: 96.5 and 101.5. Neither side
        // moves closer than 5 px to its own text.
        double const overlap = previous.pill.right() - current.pill.left() + minimumGap;
        if (overlap <= 0)
            continue;
        double const half = overlap / 2;
        previous.pill.setRight(
            std::max(previous.text.right() + minimumTextClearance, previous.pill.right() - half));
        current.pill.setLeft(
            std::min(current.pill.left() + half, current.text.left() - minimumTextClearance));
    }
    for (auto& pill : pills) {
        // A pill is never allowed to start left of x = 1.
        if (pill.pill.left() < leftmostEdge)
            pill.pill.setLeft(leftmostEdge);
    }
}

double PillRenderer::cornerRadius(double height)
{
    // Half the height, kept within 7–11: a height of 18 gives 9, 30 gives 11, and 10 gives 7.
    return std::max(7.0, std::min(11.0, height / 2));
}

std::vector<PillRenderer::Pill> PillRenderer::pillGeometry() const
{
    std::vector<Pill> painted;
    if (!m_enabled)
        return painted;
    auto const* const document = m_edit->document();
    auto* const documentLayout = document->documentLayout();
    // The scroll offsets are subtracted from each block's origin, which puts the rectangles in
    // viewport coordinates.
    QPointF const scroll{double(m_edit->horizontalScrollBar()->value()),
                         double(m_edit->verticalScrollBar()->value())};
    double const capHeight = QFontMetricsF{document->defaultFont()}.capHeight();

    for (auto block = document->begin(); block.isValid(); block = block.next()) {
        auto const* const layout = block.layout();
        if (!layout)
            continue;
        QPointF const origin = documentLayout->blockBoundingRect(block).topLeft() - scroll;

        // Segments keyed by (pill id, line index), merged into one text rectangle.
        std::map<std::pair<int, int>, Pill> segments;
        for (auto const& range : layout->formats()) {
            if (!isPill(range))
                continue;
            int const id = range.format.property(pillIdProperty).toInt();
            auto const color = range.format.property(pillColorProperty).value<QColor>();
            int const rangeEnd = range.start + range.length;
            // A range that wraps crosses several lines. Lines that end before it are skipped, and
            // the loop stops at the first line after it.
            for (int i = 0; i < layout->lineCount(); ++i) {
                auto const line = layout->lineAt(i);
                int const lineStart = line.textStart();
                int const lineEnd = lineStart + line.textLength();
                if (lineEnd <= range.start)
                    continue;
                if (lineStart >= rangeEnd)
                    break;
                // min and abs keep the width positive when x2 lies left of x1, as in right-to-left
                // text.
                double const x1 = snapToHalfPixel(line.cursorToX(std::max(lineStart, range.start)));
                double const x2 = snapToHalfPixel(line.cursorToX(std::min(rangeEnd, lineEnd)));
                auto const lineRect = line.rect();
                double const pad = padFactor * (lineRect.height() - capHeight);
                QRectF const text =
                    QRectF{std::min(x1, x2), lineRect.top() + line.ascent() - capHeight - pad,
                           std::abs(x2 - x1), capHeight + 2 * pad}
                        .translated(origin);
                // Ranges of the same token on the same line are united into one box. Each wrapped
                // line keeps a separate pill.
                auto [it, added] = segments.try_emplace({id, i}, Pill{text, {}, color, i});
                if (!added)
                    it->second.text = it->second.text.united(text);
            }
        }

        std::map<int, std::vector<Pill>> lines;
        for (auto& [key, pill] : segments) {
            // Each pill is the text box grown by 8 px on each side and 3 px top and bottom.
            pill.pill = pill.text.adjusted(-growX, -growY, growX, growY);
            lines[pill.line].push_back(pill);
        }
        for (auto& [line, pills] : lines) {
            // Overlap is only resolved between pills on the same line.
            separatePills(pills);
            painted.insert(painted.end(), pills.begin(), pills.end());
        }
    }
    return painted;
}

void PillRenderer::paintPills(QPaintEvent*)
{
    if (!m_enabled)
        return;
    QPainter painter{m_edit->viewport()};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Geometry is rebuilt on every paint, so it follows scrolling and layout changes. The radius
    // is absolute, so it does not scale with the rectangle.
    for (auto const& pill : pillGeometry()) {
        double const radius = cornerRadius(pill.pill.height());
        painter.setBrush(pill.color);
        painter.drawRoundedRect(pill.pill, radius, radius, Qt::AbsoluteSize);
    }
}

bool PillRenderer::handleTooltip(QHelpEvent* event)
{
    if (!m_enabled)
        return false;
    auto const* const document = m_edit->document();
    // The event reaches the editor in its own coordinates; the document lies in
    // the viewport's.
    QPointF const position = QPointF{m_edit->viewport()->mapFrom(m_edit, event->pos())} +
                             QPointF{double(m_edit->horizontalScrollBar()->value()),
                                     double(m_edit->verticalScrollBar()->value())};
    // ExactHit gives -1 when the point is not on text, and then any tooltip is hidden.
    int const hit = document->documentLayout()->hitTest(position, Qt::ExactHit);
    if (hit >= 0) {
        auto const block = document->findBlock(hit);
        int const offset = hit - block.position();
        if (block.isValid() && block.layout()) {
            for (auto const& range : block.layout()->formats()) {
                auto const tip = range.format.toolTip();
                // The first range that covers the character and has a non-empty tooltip wins.
                if (offset >= range.start && offset < range.start + range.length &&
                    !tip.isEmpty()) {
                    QToolTip::showText(event->globalPos(), tip, m_edit);
                    return true;
                }
            }
        }
    }
    QToolTip::hideText();
    // False tells the caller the event was not handled here.
    return false;
}
