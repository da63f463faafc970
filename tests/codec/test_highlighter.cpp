// The directed-message highlighter on an offscreen document: the pill formats
// it leaves on each block (colours, token numbers, tooltips, bold final hop).

#include "codec/DirectedMessageHighlighter.h"

#include "tests/support/QtPrinters.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace {

// Property ids the test reads off each format; the highlighter has to write the same ones.
constexpr int kPillColor = QTextFormat::UserProperty + 1;
constexpr int kTokenNumber = QTextFormat::UserProperty + 2;

// The colours the cases expect before any scheme is set.
const QColor kRecipient("#2980b9");
const QColor kCommand("#e67e22");
const QColor kGroup("#16a085");
const QColor kSender("#7f8c8d");

// The highlighter's format of the character at position in block, if any.
std::optional<QTextCharFormat> formatAt(const QTextBlock& block, int position)
{
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (position >= range.start && position < range.start + range.length)
            return range.format;
    }
    return std::nullopt;
}

bool hasPill(const QTextBlock& block, int position)
{
    const auto format = formatAt(block, position);
    // Any character whose format carries the pill colour counts as part of a pill.
    return format && format->hasProperty(kPillColor);
}

int pillCount(const QTextDocument& document)
{
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // block.length() includes the block separator, hence the - 1.
        for (int i = 0; i < block.length() - 1; ++i)
            count += hasPill(block, i);
    }
    return count;
}

struct Fixture
{
    QTextDocument document;
    // Declared after document, so the document already exists when the highlighter is built on it.
    DirectedMessageHighlighter* highlighter = new DirectedMessageHighlighter(&document);

    explicit Fixture(const QString& text, const QString& selected = QString())
    {
        document.setPlainText(text);
        highlighter->setSelectedCallsign(selected);
        // A rehighlight is needed so that the selection, set after the text, takes effect.
        highlighter->rehighlight();
    }
};

// start and length are positions in the block text as typed; boldStart -1 with length 0 means
// there is no bold span.
struct Pill
{
    int start;
    int length;
    QColor color;
    int number;
    const char* toolTip;
    int boldStart = -1; // the bold final hop, if any
    int boldLength = 0;
};

struct BlockCase
{
    const char* name;
    const char* text; // UTF-8, one block
    const char* selected;
    std::vector<Pill> pills;
};

// Lets failure messages name the case.
void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class HighlightBlock : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(HighlightBlock, LeavesPillFormats)
{
    const BlockCase& c = GetParam();
    Fixture f(QString::fromUtf8(c.text), QString::fromUtf8(c.selected));
    const QTextBlock block = f.document.firstBlock();

    // Marks the characters claimed by expected pills; every other character must carry no pill.
    std::vector<bool> covered(std::size_t(block.length()), false);
    for (const Pill& pill : c.pills) {
        SCOPED_TRACE(pill.toolTip);
        for (int i = pill.start; i < pill.start + pill.length; ++i) {
            SCOPED_TRACE(i);
            covered[std::size_t(i)] = true;
            const auto format = formatAt(block, i);
            ASSERT_TRUE(format);
            EXPECT_EQ(format->property(kPillColor).value<QColor>(), pill.color);
            // The background must match the pill colour property, with white text.
            EXPECT_EQ(format->background().color(), pill.color);
            EXPECT_EQ(format->foreground().color(), QColor(Qt::white));
            EXPECT_EQ(format->property(kTokenNumber).toInt(), pill.number);
            EXPECT_EQ(format->toolTip(), QString::fromUtf8(pill.toolTip));
            // For a pill with no bold span the range is empty, so none of its characters may be
            // bold.
            const bool bold = i >= pill.boldStart && i < pill.boldStart + pill.boldLength;
            EXPECT_EQ(format->fontWeight() == QFont::Bold, bold);
        }
    }
    for (int i = 0; i < block.length() - 1; ++i) {
        if (!covered[std::size_t(i)]) {
            EXPECT_FALSE(hasPill(block, i)) << "position " << i;
        }
    }
}

// clang-format off
const BlockCase kBlocks[] = {
    {"NoTokens", "HELLO WORLD", "", {}},
    {"SenderRecipientCommand", "K1ABC: W2XYZ SNR?", "",
     {{0, 6, kSender, 0, "Sent from K1ABC"}, {7, 5, kRecipient, 1, "Directed to W2XYZ"},
      {13, 4, kCommand, 2, "Query: Request signal report"}}},
    {"RecipientIsSelected", "w2xyz ack", "W2XYZ",
     {{0, 5, kRecipient, 0, "Directed to W2XYZ"}, {6, 3, kCommand, 1, "Acknowledge receipt"}}},
    {"RecipientOverridesSelection", "W2XYZ ACK", "k1abc",
     {{0, 5, kRecipient, 0, "Directed to W2XYZ. Overrides selected K1ABC."},
      {6, 3, kCommand, 1, "Acknowledge receipt"}}},
    {"GroupOverridesSelection", "@ALLCALL SNR?", "K1ABC",
     {{0, 8, kGroup, 0, "Group call to @ALLCALL. Overrides selected K1ABC."},
      {9, 4, kCommand, 1, "Query: Request signal report"}}},
    {"RelayOfThreeIsOnePill", "K1ABC>W2XYZ > K3LMN ACK", "",
     {{0, 19, kRecipient, 0, "Routing through K1ABC and W2XYZ to K3LMN", 14, 5},
      {20, 3, kCommand, 1, "Acknowledge receipt"}}},
    {"PartialRelayNamesTheSelectionFirst", ">W2XYZ>K3LMN ACK", "k1abc",
     {{0, 12, kRecipient, 0, "Routing through K1ABC and W2XYZ to K3LMN", 7, 5},
      {13, 3, kCommand, 1, "Acknowledge receipt"}}},
    {"PartialRelayOfOneHop", ">w2xyz", "K1ABC",
     {{0, 6, kRecipient, 0, "Routing through K1ABC to W2XYZ", 1, 5}}},
    {"DirectedToSelection", "SNR?", "K1ABC",
     {{0, 4, kCommand, 0, "Query: Request signal report. Directed to selected K1ABC."}}},
    // "ß" upper-cases to "SS": the pills must sit on the text as typed.
    {"LengtheningCharacter", "ß1ab: k2xyz>k3lmn snr?", "K2XYZ",
     {{0, 5, kSender, 0, "Sent from SS1AB"},
      {6, 11, kRecipient, 1, "Routing through K2XYZ to K3LMN", 12, 5},
      {18, 4, kCommand, 2, "Query: Request signal report"}}},
    {"LengtheningSelectedRecipient", "ß1ab snr?", "SS1AB",
     {{0, 4, kRecipient, 0, "Directed to SS1AB"},
      {5, 4, kCommand, 1, "Query: Request signal report"}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Blocks, HighlightBlock, ::testing::ValuesIn(kBlocks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DirectedMessageHighlighter, NumbersRestartInEveryBlock)
{
    Fixture f(QStringLiteral("K1ABC: W2XYZ SNR?\nK3LMN ACK"));
    const QTextBlock second = f.document.firstBlock().next();
    ASSERT_TRUE(second.isValid());
    // Token numbers start again from 0 in the second line.
    EXPECT_EQ(formatAt(second, 0)->property(kTokenNumber).toInt(), 0);
    EXPECT_EQ(formatAt(second, 6)->property(kTokenNumber).toInt(), 1);
}

TEST(DirectedMessageHighlighter, DisablingRemovesThePillsAtTheNextRehighlight)
{
    Fixture f(QStringLiteral("K1ABC: W2XYZ SNR?\n@ALLCALL CQ"));
    const int pills = pillCount(f.document);
    // There is one pill character per character of "K1ABC:", "W2XYZ", "SNR?", "@ALLCALL" and "CQ".
    EXPECT_EQ(pills, 6 + 5 + 4 + 8 + 2);

    f.highlighter->setEnabled(false);
    // Disabling alone leaves the old formats in place.
    EXPECT_EQ(pillCount(f.document), pills);
    f.highlighter->rehighlight();
    EXPECT_EQ(pillCount(f.document), 0);

    f.highlighter->setEnabled(true);
    f.highlighter->rehighlight();
    EXPECT_EQ(pillCount(f.document), pills);
}

TEST(DirectedMessageHighlighter, SettingsTakeEffectAtTheNextRehighlight)
{
    Fixture f(QStringLiteral("W2XYZ ACK"));
    PillColorScheme colors{Qt::red,  Qt::black,   Qt::green,  Qt::blue,
                           Qt::cyan, Qt::magenta, Qt::yellow, Qt::gray};
    // The scheme runs in pairs per role: the recipient takes the first two colours as background
    // and text, and the command takes the next two.
    f.highlighter->setPillColors(colors);
    f.highlighter->setSelectedCallsign(QStringLiteral("k1abc"));
    const QTextBlock block = f.document.firstBlock();
    // Neither the colours nor the selection change until the next rehighlight.
    EXPECT_EQ(formatAt(block, 0)->background().color(), kRecipient);
    EXPECT_EQ(formatAt(block, 0)->toolTip(), QStringLiteral("Directed to W2XYZ"));

    f.highlighter->rehighlight();
    EXPECT_EQ(formatAt(block, 0)->background().color(), QColor(Qt::red));
    EXPECT_EQ(formatAt(block, 0)->foreground().color(), QColor(Qt::black));
    EXPECT_EQ(formatAt(block, 0)->toolTip(),
              QStringLiteral("Directed to W2XYZ. Overrides selected K1ABC."));
    EXPECT_EQ(formatAt(block, 6)->background().color(), QColor(Qt::green));
    EXPECT_EQ(formatAt(block, 6)->foreground().color(), QColor(Qt::blue));
}

TEST(DirectedMessageHighlighter, MakePillFormatCarriesEveryProperty)
{
    QTextDocument document;
    DirectedMessageHighlighter highlighter(&document);
    // The pill colour property and the background are set separately, here red and blue.
    const QTextCharFormat plain =
        highlighter.makePillFormat(Qt::red, Qt::white, Qt::blue, 3, QStringLiteral("tip"), false);
    EXPECT_EQ(plain.property(kPillColor).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(plain.property(kTokenNumber).toInt(), 3);
    EXPECT_EQ(plain.foreground(), QBrush(Qt::white));
    EXPECT_EQ(plain.background(), QBrush(Qt::blue));
    EXPECT_EQ(plain.toolTip(), QStringLiteral("tip"));
    // Without bold the weight is left unset, not set to normal.
    EXPECT_FALSE(plain.hasProperty(QTextFormat::FontWeight));

    const QTextCharFormat bold =
        highlighter.makePillFormat(Qt::red, Qt::white, Qt::blue, 3, QStringLiteral("tip"), true);
    // 700 is the value of QFont::Bold.
    EXPECT_EQ(bold.fontWeight(), 700);
}

} // namespace
