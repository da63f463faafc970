// The pill renderer on an offscreen compose box: where the pills of a
// directed message lie, the room made for them, and their tooltips.

#include "widgets/PillRenderer.h"
#include "widgets/TransmitTextEdit.h"

#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

using Pill = PillRenderer::Pill;

QColor const sender{"#7f8c8d"};
QColor const recipient{"#2980b9"};
QColor const command{"#e67e22"};

struct PillBox : ::testing::Test
{
    TransmitTextEdit edit;

    PillBox()
    {
        edit.resize(500, 150);
        edit.show();
    }

    std::vector<Pill> pills() const { return edit.pillRenderer()->pillGeometry(); }

    QTextCharFormat formatAt(int position) const
    {
        QTextCursor cursor{edit.document()};
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }

    // Letter spacing of the character at position, 0 when it has none of its own.
    double spacingAt(int position) const
    {
        auto const format = formatAt(position);
        return format.fontLetterSpacingType() == QFont::AbsoluteSpacing ? format.fontLetterSpacing()
                                                                        : 0.0;
    }
};

Pill pill(double textLeft, double textRight, double pillLeft, double pillRight)
{
    return {QRectF{QPointF{textLeft, 10}, QPointF{textRight, 20}},
            QRectF{QPointF{pillLeft, 7}, QPointF{pillRight, 23}}, Qt::red, 0};
}

} // namespace

TEST_F(PillBox, DirectedMessageGetsOnePillPerToken)
{
    edit.setPlainText("K1ABC: W2XYZ SNR?");
    auto const found = pills();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].color, sender);
    EXPECT_EQ(found[1].color, recipient);
    EXPECT_EQ(found[2].color, command);

    auto const line = edit.document()->begin().layout()->lineAt(0);
    double const capHeight = QFontMetricsF{edit.document()->defaultFont()}.capHeight();
    double const pad = 0.35 * (line.rect().height() - capHeight);
    for (auto const& p : found) {
        EXPECT_EQ(p.line, 0);
        EXPECT_NEAR(p.text.height(), capHeight + 2 * pad, 1e-9);
        EXPECT_DOUBLE_EQ(p.pill.top(), p.text.top() - 3);
        EXPECT_DOUBLE_EQ(p.pill.bottom(), p.text.bottom() + 3);
        EXPECT_DOUBLE_EQ(p.pill.right(), p.text.right() + 8);
    }
    // The first pill would start at the viewport's edge and is cut at x = 1.
    EXPECT_EQ(found[0].pill.left(), 1);
    EXPECT_EQ(found[1].pill.left(), found[1].text.left() - 8);
    // The widened blanks keep the pills apart.
    EXPECT_GE(found[1].pill.left() - found[0].pill.right(), 5);
    EXPECT_GE(found[2].pill.left() - found[1].pill.right(), 5);

    // Painted under the text: the pill's margin left of its text has its colour.
    auto const image = edit.viewport()->grab().toImage();
    auto const ratio = image.devicePixelRatio();
    QPointF const margin{found[1].pill.left() + 3, found[1].text.center().y()};
    EXPECT_EQ(image.pixelColor((margin * ratio).toPoint()), recipient);
}

TEST_F(PillBox, MakesRoomForThePills)
{
    edit.setPlainText("K1ABC: W2XYZ SNR?\nW2XYZ HELLO");
    EXPECT_EQ(edit.document()->documentMargin(), 8);
    for (auto block = edit.document()->begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(block.blockFormat().lineHeight(), 140);
        EXPECT_EQ(block.blockFormat().lineHeightType(), QTextBlockFormat::ProportionalHeight);
    }
    EXPECT_EQ(spacingAt(6), 21); // the next pill starts right after the blank
    EXPECT_EQ(spacingAt(12), 21);
    EXPECT_EQ(spacingAt(18 + 5), 8); // plain text follows
    EXPECT_EQ(spacingAt(0), 0);
}

TEST_F(PillBox, RangesOfOnePillMakeOnePillPerLine)
{
    // The relay path is one pill with a bold final hop: two ranges, one id.
    edit.setPlainText("K1ABC>W2XYZ > K3LMN ACK");
    auto found = pills();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].color, recipient);

    // Wrapped over two lines it becomes one pill per line.
    edit.setLineWrapMode(QTextEdit::FixedPixelWidth);
    edit.setLineWrapColumnOrWidth(120);
    ASSERT_GT(edit.document()->begin().layout()->lineCount(), 1);
    found = pills();
    int recipientLines = 0;
    for (auto const& p : found)
        recipientLines += p.color == recipient;
    EXPECT_GE(recipientLines, 2);
    EXPECT_EQ(found.front().line, 0);
    EXPECT_GT(found.back().line, 0);
}

TEST(PillSeparation, NeighboursShrinkTowardsTheirTexts)
{
    struct Case
    {
        char const* name;
        std::vector<Pill> pills;
        std::vector<std::pair<double, double>> expected; // pill left and right, sorted
    } const cases[] = {
        {"apart", {pill(10, 30, 2, 38), pill(60, 70, 52, 78)}, {{2, 38}, {52, 78}}},
        // Overlap 6: each gives 3, leaving exactly a gap of 5.
        {"close", {pill(10, 30, 2, 38), pill(45, 60, 37, 68)}, {{2, 35}, {40, 68}}},
        // No pill comes closer than 5 to its own text, even if they still touch.
        {"tight", {pill(10, 40, 2, 48), pill(44, 60, 36, 68)}, {{2, 45}, {39, 68}}},
        {"unsorted", {pill(45, 60, 37, 68), pill(10, 30, 2, 38)}, {{2, 35}, {40, 68}}},
        {"left edge", {pill(5, 20, -3, 28)}, {{1, 28}}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        PillRenderer::separatePills(c.pills);
        ASSERT_EQ(c.pills.size(), c.expected.size());
        for (std::size_t i = 0; i < c.pills.size(); ++i) {
            EXPECT_DOUBLE_EQ(c.pills[i].pill.left(), c.expected[i].first);
            EXPECT_DOUBLE_EQ(c.pills[i].pill.right(), c.expected[i].second);
        }
    }
}

TEST(PillSeparation, CornerRadiusIsHalfTheHeightWithinSevenToEleven)
{
    EXPECT_EQ(PillRenderer::cornerRadius(23), 11); // a 20 px line, cap height 10
    EXPECT_EQ(PillRenderer::cornerRadius(18), 9);
    EXPECT_EQ(PillRenderer::cornerRadius(12), 7);
}

TEST_F(PillBox, SwitchedOffTheDocumentGetsItsRoomBack)
{
    double const margin = edit.document()->documentMargin();
    double const savedMargin = QTextDocument{}.documentMargin();
    edit.setPlainText("K1ABC: W2XYZ SNR?");
    ASSERT_NE(margin, savedMargin);

    edit.pillRenderer()->setEnabled(false);
    EXPECT_EQ(edit.document()->documentMargin(), savedMargin);
    auto const format = edit.document()->begin().blockFormat();
    EXPECT_EQ(format.lineHeight(), 0);
    EXPECT_EQ(format.lineHeightType(), QTextBlockFormat::SingleHeight);
    EXPECT_EQ(spacingAt(6), 0);
    EXPECT_TRUE(pills().empty());

    // Only the renderer's own spacings are taken away.
    QTextCursor cursor{edit.document()};
    for (auto [position, spacing] : {std::pair{0, 8.0}, {1, 3.0}, {2, 21.0}}) {
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        QTextCharFormat spaced;
        spaced.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        spaced.setFontLetterSpacing(spacing);
        cursor.mergeCharFormat(spaced);
    }
    edit.pillRenderer()->refreshPillState();
    EXPECT_EQ(spacingAt(0), 0);
    EXPECT_EQ(spacingAt(1), 3);
    EXPECT_EQ(spacingAt(2), 0);

    edit.pillRenderer()->setEnabled(true);
    EXPECT_EQ(edit.document()->documentMargin(), 8);
    EXPECT_EQ(pills().size(), 3u);
}

TEST_F(PillBox, HoveringAPillShowsItsTooltip)
{
    edit.setPlainText("K1ABC: W2XYZ SNR? HELLO");
    auto const found = pills();
    ASSERT_EQ(found.size(), 3u);
    auto hover = [&](QPointF viewportPoint) {
        auto const at = edit.viewport()->mapTo(&edit, viewportPoint.toPoint());
        QHelpEvent event{QEvent::ToolTip, at, edit.mapToGlobal(at)};
        return edit.pillRenderer()->handleTooltip(&event);
    };
    EXPECT_TRUE(hover(found[1].text.center()));
    EXPECT_EQ(QToolTip::text(), "Directed to W2XYZ");

    // Over the plain word at the end the editor's own tooltip handling runs.
    QPointF const plain{found[2].pill.right() + 20, found[2].text.center().y()};
    EXPECT_FALSE(hover(plain));

    edit.pillRenderer()->setEnabled(false);
    EXPECT_FALSE(hover(found[1].text.center()));
}
