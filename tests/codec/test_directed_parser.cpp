// The directed-message parser: sender, address and command tokens of one line
// of transmit text, their positions in the line as typed and their tooltips.

#include "codec/DirectedMessageParser.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

using Parser = DirectedMessageParser;

// One token the parser should report, in the order the line gives them.
struct ExpectedToken
{
    Parser::TokenKind kind;
    // Start and length count UTF-16 code units of the line as typed; a sender's span takes in its
    // colon, so "K1ABC:" has length 6.
    int start;
    int length;
    const char* toolTip;
};

// One named line to parse; an empty token list means the parser must report nothing at all.
struct LineCase
{
    const char* name;
    const char* line; // UTF-8
    // The callsign selected outside the line; unaddressed commands and partial relays use it,
    // lower case is accepted, and empty means none.
    const char* selected;
    std::vector<ExpectedToken> tokens;
};

// gtest calls this to print a parameter in failure output, so a failing case shows its name
// instead of a byte dump.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

// Instantiated over kLines below, with each case's name as its test name, so the names must be
// unique identifiers.
class ParseLine : public ::testing::TestWithParam<LineCase>
{
};

// The count is asserted first so the loop can index both lists; a mismatch stops the case.
TEST_P(ParseLine, GivesTheTokensOfTheLine)
{
    const LineCase& c = GetParam();
    const QList<Parser::Token> tokens =
        Parser::parseTokensForLine(QString::fromUtf8(c.line), QString::fromUtf8(c.selected));
    ASSERT_EQ(tokens.size(), qsizetype(c.tokens.size()));
    for (std::size_t i = 0; i < c.tokens.size(); ++i) {
        // Labels each failure with the index of the token it concerns.
        SCOPED_TRACE(i);
        const ExpectedToken& want = c.tokens[i];
        EXPECT_EQ(tokens[i].kind, want.kind);
        EXPECT_EQ(tokens[i].start, want.start);
        EXPECT_EQ(tokens[i].length, want.length);
        EXPECT_EQ(tokens[i].toolTip, QString::fromUtf8(want.toolTip));
        // Only relays carry hops; every other kind must have none and a final hop index of -1. The
        // relay hops themselves are checked by the tests after the table.
        if (tokens[i].kind != Parser::Relay) {
            EXPECT_TRUE(tokens[i].hops.isEmpty());
            EXPECT_EQ(tokens[i].finalHopIndex, -1);
        }
    }
}

// One-letter aliases keep each table row on one line.
constexpr auto S = Parser::Sender;
constexpr auto R = Parser::Recipient;
constexpr auto L = Parser::Relay;
constexpr auto C = Parser::Command;
constexpr auto G = Parser::Group;

// clang-format off
const LineCase kLines[] = {
    {"Empty", "", "K1ABC", {}},
    {"Backquote", "`K1ABC: W2XYZ SNR?", "K1ABC", {}},
    {"SenderRecipientCommand", "K1ABC: W2XYZ SNR?", "",
     {{S, 0, 6, "Sent from K1ABC"}, {R, 7, 5, "Directed to W2XYZ"},
      {C, 13, 4, "Query: Request signal report"}}},
    {"LowerCase", "k1abc: w2xyz snr?", "",
     {{S, 0, 6, "Sent from K1ABC"}, {R, 7, 5, "Directed to W2XYZ"},
      {C, 13, 4, "Query: Request signal report"}}},
    {"ColonAtStart", ":K1ABC SNR?", "", {}},
    {"ColonWithoutSpace", "K1ABC:W2XYZ SNR?", "", {}},
    {"SenderThatIsNoCallsign", "HELLO: W2XYZ ACK", "",
     {}},
    {"RelayOfTwo", "K1ABC>W2XYZ ACK", "",
     {{L, 0, 11, "Routing through K1ABC to W2XYZ"}, {C, 12, 3, "Acknowledge receipt"}}},
    {"RelayWithSpaces", "K1ABC > W2XYZ > K3LMN SNR?", "",
     {{L, 0, 21, "Routing through K1ABC and W2XYZ to K3LMN"},
      {C, 22, 4, "Query: Request signal report"}}},
    {"RelaySecondHopNoCallsign", "K1ABC>ABCDEFG SNR?", "", {{R, 0, 5, "Directed to K1ABC"}}},
    {"RelaySecondHopGroup", "K1ABC>@GRP ACK", "", {{R, 0, 5, "Directed to K1ABC"}}},
    {"RelayCutAtFirstBadHop", "K1ABC>W2XYZ>@GRP>K3LMN ACK", "",
     {{L, 0, 11, "Routing through K1ABC to W2XYZ"}}},
    {"Group", "@ALLCALL SNR?", "",
     {{G, 0, 8, "Group call to @ALLCALL"}, {C, 9, 4, "Query: Request signal report"}}},
    {"GroupFailingTheGroupTest", "@ABCDEFGHIJ SNR?", "", {}},
    {"PartialRelayWithSelection", ">W2XYZ>K3LMN ACK", "k1abc",
     {{L, 0, 12, "Routing through W2XYZ to K3LMN"}, {C, 13, 3, "Acknowledge receipt"}}},
    {"PartialRelayOneHop", "> W2XYZ ACK", "K1ABC",
     {{L, 0, 7, "Relay to W2XYZ"}, {C, 8, 3, "Acknowledge receipt"}}},
    {"PartialRelayWithoutSelection", ">W2XYZ ACK", "", {}},
    {"PartialRelaySelectedGroup", ">W2XYZ ACK", "@ALLCALL", {}},
    {"LongestCommandWins", "K1ABC QUERY MSGS?", "",
     {{R, 0, 5, "Directed to K1ABC"}, {C, 6, 11, "Query: Do you have stored messages for me?"}}},
    {"CommandMustEndAWord", "K1ABC MSGS", "", {{R, 0, 5, "Directed to K1ABC"}}},
    {"MsgToWithoutSpace", "K1ABC MSG TO:W2XYZ", "",
     {{R, 0, 5, "Directed to K1ABC"}, {C, 6, 12, "Store message for later retrieval by W2XYZ"}}},
    {"MsgToRefusedTarget", "K1ABC MSG TO: HELLO", "",
     {{R, 0, 5, "Directed to K1ABC"},
      {C, 6, 7, "Store message for later retrieval by [target callsign is missing]"}}},
    {"QueryMsgId", "K1ABC QUERY MSG 42", "",
     {{R, 0, 5, "Directed to K1ABC"}, {C, 6, 12, "Query: Deliver stored message 42"}}},
    {"QueryMsgIdTooLarge", "K1ABC QUERY MSG 99999999999", "",
     {{R, 0, 5, "Directed to K1ABC"},
      {C, 6, 9, "Query: Deliver stored message [message id is missing]"}}},
    {"QueryCallStripsQuestionMark", "K1ABC QUERY CALL W2XYZ?", "",
     {{R, 0, 5, "Directed to K1ABC"}, {C, 6, 17, "Query: Can you reach W2XYZ?"}}},
    {"GridArgument", "K1ABC GRID FN42AB", "",
     {{R, 0, 5, "Directed to K1ABC"}, {C, 6, 11, "My grid locator is FN42AB"}}},
    {"GridRefused", "K1ABC GRID FN4", "",
     {{R, 0, 5, "Directed to K1ABC"}, {C, 6, 4, "My grid locator is [grid locator is missing]"}}},
    {"StandaloneCq", "CQ CQ CQ", "",
     {{C, 0, 8, "Calling all stations. Your location is not specified."}}},
    {"StandaloneCqWithGrid", "CQ CQ CQ FN42", "K1ABC",
     {{C, 0, 13, "Calling all stations. Your location is FN42."}}},
    {"UnaddressedQueryWithoutSelection", "SNR?", "", {}},
    {"UnaddressedQueryGoesToSelection", "SNR?", "w2xyz",
     {{C, 0, 4, "Query: Request signal report. Directed to selected W2XYZ."}}},
    {"UnaddressedQueryAfterSpaces", "  SNR?", "W2XYZ",
     {{C, 2, 4, "Query: Request signal report. Directed to selected W2XYZ."}}},
    {"HeartbeatSnrIsNotStandalone", "HEARTBEAT SNR -10", "", {}},
    {"HeartbeatStandalone", "HEARTBEAT FN42", "",
     {{C, 0, 14, "Heartbeat - automatic presence beacon. Your location is FN42."}}},
    {"LoneQuestionMark", "K1ABC ?", "",
     {{R, 0, 5, "Directed to K1ABC"}, {C, 6, 1, "Command: ?"}}},
    {"OnlyTheFirstWordIsACommand", "K1ABC HELLO SNR?", "", {{R, 0, 5, "Directed to K1ABC"}}},
    {"OneCommandPerLine", "K1ABC ACK SNR?", "",
     {{R, 0, 5, "Directed to K1ABC"}, {C, 6, 3, "Acknowledge receipt"}}},
    {"SenderThenGroup", "K1ABC: @ALLCALL CQ", "",
     {{S, 0, 6, "Sent from K1ABC"}, {G, 7, 8, "Group call to @ALLCALL"},
      {C, 16, 2, "Calling all stations. Your location is not specified."}}},
    // Upper-casing "ß" gives "SS": positions must still point into the line as typed.
    {"LengtheningBeforeTokens", "ß1ab: k2xyz snr?", "",
     {{S, 0, 5, "Sent from SS1AB"}, {R, 6, 5, "Directed to K2XYZ"},
      {C, 12, 4, "Query: Request signal report"}}},
    {"LengtheningInsideAToken", "K1ABC MSG TO:ß1AB", "",
     {{R, 0, 5, "Directed to K1ABC"}, {C, 6, 11, "Store message for later retrieval by SS1AB"}}},
    {"LigatureBeforeCommand", "ﬀ1AB: K2XYZ ACK", "",
     {{S, 0, 5, "Sent from FF1AB"}, {R, 6, 5, "Directed to K2XYZ"},
      {C, 12, 3, "Acknowledge receipt"}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Lines, ParseLine, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// Cuts each span out of the line, so hop positions are checked against the text as typed, lower
// case included.
QList<QString> spanTexts(const QString& line, const QList<Parser::Span>& spans)
{
    QList<QString> texts;
    for (const Parser::Span& span : spans)
        texts << line.mid(span.start, span.length);
    return texts;
}

// The relay span starts at the first hop after "K1ABC: " and ends at the last hop, keeping the
// blanks around ">" and leaving the command out; with three hops the final index is 2.
TEST(DirectedMessageParser, RelayHopsReferToTheLineAfterASender)
{
    const QString line = QStringLiteral("K1ABC: w2xyz > k3lmn>N4OPQ ACK");
    const auto tokens = Parser::parseTokensForLine(line, QString());
    ASSERT_EQ(tokens.size(), 3);
    const Parser::Token& relay = tokens[1];
    EXPECT_EQ(relay.kind, Parser::Relay);
    EXPECT_FALSE(relay.partialRelay);
    EXPECT_EQ(spanTexts(line, relay.hops), (QStringList{"w2xyz", "k3lmn", "N4OPQ"}));
    EXPECT_EQ(relay.finalHopIndex, 2);
    EXPECT_EQ(line.mid(relay.start, relay.length), QStringLiteral("w2xyz > k3lmn>N4OPQ"));
}

// "ß1ab:" is five code units but upper-cases to six, and the spans still point into the typed
// line; the partial relay's span takes in its leading ">".
TEST(DirectedMessageParser, PartialRelayHopsAfterALengthenedSender)
{
    const QString line = QStringLiteral("ß1ab: >k2xyz>K3LMN SNR?");
    const auto tokens = Parser::parseTokensForLine(line, QStringLiteral("W4DEF"));
    ASSERT_EQ(tokens.size(), 3);
    const Parser::Token& relay = tokens[1];
    EXPECT_TRUE(relay.partialRelay);
    EXPECT_EQ(spanTexts(line, relay.hops), (QStringList{"k2xyz", "K3LMN"}));
    EXPECT_EQ(relay.finalHopIndex, 1);
    EXPECT_EQ(line.mid(relay.start, relay.length), QStringLiteral(">k2xyz>K3LMN"));
    EXPECT_EQ(line.mid(tokens[2].start, tokens[2].length), QStringLiteral("SNR?"));
}

// Commands are ordered by length, longest first, with ties in ascending character order ("CQ
// CONTEST" before "QUERY CALL", "73" before "CQ"); so "QUERY MSGS?" is tried before "QUERY MSG",
// as the LongestCommandWins line needs.
TEST(DirectedMessageParser, SortedCommandsAreTriedLongestFirst)
{
    // clang-format off
    const char* const expected[] = {
        "HEARTBEAT SNR", "QUERY MSGS?", "CQ CONTEST", "QUERY CALL", "QUERY MSGS", "HEARTBEAT",
        "QUERY MSG", "CQ CQ CQ", "CQ FIELD", "HEARING?", "DIT DIT", "HEARING", "HW CPY?",
        "MSG TO:", "STATUS?", "CQ QRP", "STATUS", "CQ CQ", "CQ DX", "CQ FD", "GRID?", "INFO?",
        "QUERY", "AGN?", "GRID", "INFO", "NACK", "QSL?", "SNR?", "ACK", "CMD", "MSG", "QSL",
        "SNR", "YES", "73", "CQ", "FB", "HB", "NO", "RR", "SK"};
    // clang-format on
    const auto& sorted = Parser::sortedCommands();
    // The count must match exactly, so a command added to the table without a place here fails the
    // test.
    ASSERT_EQ(sorted.size(), qsizetype(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_STREQ(sorted[i]->command, expected[i]) << i;
}

// Each row's fields must agree: it takes an argument exactly when it has an argument parser, a
// "%1" in its description and a non-empty missing-argument text.
TEST(DirectedMessageParser, CommandTableRowsAreConsistent)
{
    const auto table = Parser::commandTable();
    ASSERT_EQ(table.size(), 42u);
    int standalone = 0;
    for (const Parser::CommandInfo& row : table) {
        SCOPED_TRACE(row.command);
        const bool hasPlaceholder = std::strstr(row.description, "%1") != nullptr;
        EXPECT_EQ(row.takesArgument, row.parseArgument != nullptr);
        EXPECT_EQ(row.takesArgument, hasPlaceholder);
        EXPECT_EQ(row.takesArgument, std::strlen(row.missingArgumentText) > 0);
        // Every standalone row takes an argument whose missing text is "not specified", which
        // yields tooltips such as "Your location is not specified."
        if (row.standalone) {
            ++standalone;
            EXPECT_TRUE(row.takesArgument);
            EXPECT_STREQ(row.missingArgumentText, "not specified");
        }
    }
    EXPECT_EQ(standalone, 10);
}

// The lambda only converts the Latin-1 text and forwards index and the standalone-only flag.
TEST(DirectedMessageParser, FindCommandAtStopsAtTheFirstMatchingRow)
{
    const auto at = [](const char* text, int index, bool standaloneOnly) {
        return Parser::findCommandAt(QString::fromLatin1(text), index, standaloneOnly);
    };
    // Index -1 and index 4, one past the end of "SNR?", find nothing.
    EXPECT_FALSE(at("SNR?", -1, false).found);
    EXPECT_FALSE(at("SNR?", 4, false).found);
    // "HEARTBEAT SNR" is the first matching row and is not standalone, so the search ends there
    // and does not fall back to "HEARTBEAT".
    EXPECT_FALSE(at("HEARTBEAT SNR", 0, true).found);
    EXPECT_FALSE(at("?", 0, true).found);

    // The length 14 covers command, blank and argument.
    const auto hb = at("HEARTBEAT FN42", 0, true);
    ASSERT_TRUE(hb.found);
    EXPECT_STREQ(hb.info->command, "HEARTBEAT");
    EXPECT_TRUE(hb.hasArgument);
    EXPECT_EQ(hb.argument, QStringLiteral("FN42"));
    EXPECT_EQ(hb.length, 14);

    // Length 19 is "QUERY CALL" (10), three blanks and "W2XYZ?" (6); the argument drops the "?",
    // and " MORE" stays outside the match.
    const auto call = at("X QUERY CALL   W2XYZ? MORE", 2, false);
    ASSERT_TRUE(call.found);
    EXPECT_EQ(call.argument, QStringLiteral("W2XYZ"));
    EXPECT_EQ(call.start, 2);
    EXPECT_EQ(call.length, 19);

    // A lone "?" matches with no table row behind it, even when a letter follows.
    const auto lone = at("?X", 0, false);
    ASSERT_TRUE(lone.found);
    EXPECT_EQ(lone.info, nullptr);
    EXPECT_EQ(lone.command, QStringLiteral("?"));
    EXPECT_EQ(lone.length, 1);
}

// A checker gives nothing for a refused argument and the accepted text otherwise.
TEST(DirectedMessageParser, ArgumentCheckers)
{
    EXPECT_FALSE(Parser::parseCallsignArgument(u""));
    EXPECT_FALSE(Parser::parseCallsignArgument(u"HELLO"));
    EXPECT_EQ(Parser::parseCallsignArgument(u"K1ABC"), QStringLiteral("K1ABC"));
    EXPECT_EQ(Parser::parseQueryCallArgument(u"K1ABC?"), QStringLiteral("K1ABC"));
    EXPECT_FALSE(Parser::parseQueryCallArgument(u"?"));
    // Message ids run from 0 up to 2147483647, the largest 32-bit signed value; one more, a sign
    // or an empty text is refused.
    EXPECT_EQ(Parser::parseMessageIdArgument(u"2147483647"), QStringLiteral("2147483647"));
    EXPECT_FALSE(Parser::parseMessageIdArgument(u"2147483648"));
    EXPECT_FALSE(Parser::parseMessageIdArgument(u"-1"));
    EXPECT_FALSE(Parser::parseMessageIdArgument(u""));
    // Grids of 4, 6, 8, 10 and 12 characters pass, with field letters up to R and subsquare
    // letters up to X.
    for (const char16_t* grid : {u"FN42", u"FN42AB", u"FN42AB12", u"FN42AB12CD", u"RR99XX99XX99"})
        EXPECT_TRUE(Parser::parseGridArgument(grid)) << QString::fromUtf16(grid).toStdString();
    // Odd lengths, 14 characters, an S field letter or a Y subsquare letter fail.
    for (const char16_t* grid : {u"", u"FN4", u"SN42", u"FN42A", u"FN42YZ", u"FN42AB12CD12EF"})
        EXPECT_FALSE(Parser::parseGridArgument(grid)) << QString::fromUtf16(grid).toStdString();
}

// No hops give an empty string, one gives "Relay to", and from three on the middle hops are joined
// with commas and a final "and".
TEST(DirectedMessageParser, RelayToolTipJoinsTheHops)
{
    EXPECT_EQ(Parser::relayToolTip({}), QString());
    EXPECT_EQ(Parser::relayToolTip({"A1A"}), QStringLiteral("Relay to A1A"));
    EXPECT_EQ(Parser::relayToolTip({"A1A", "B1B"}), QStringLiteral("Routing through A1A to B1B"));
    EXPECT_EQ(Parser::relayToolTip({"A1A", "B1B", "C1C"}),
              QStringLiteral("Routing through A1A and B1B to C1C"));
    EXPECT_EQ(Parser::relayToolTip({"A1A", "B1B", "C1C", "D1D"}),
              QStringLiteral("Routing through A1A, B1B and C1C to D1D"));
}

// Without a table row the tooltip is "Command: " and the command; ". Directed to selected" and the
// callsign follow only when a selection is given.
TEST(DirectedMessageParser, CommandToolTipFillsWhatIsThere)
{
    Parser::CommandMatch unknown;
    unknown.command = QStringLiteral("?");
    EXPECT_EQ(Parser::commandToolTip(unknown, QStringLiteral("K1ABC"), true),
              QStringLiteral("Command: ?. Directed to selected K1ABC."));
    EXPECT_EQ(Parser::commandToolTip(unknown, QString(), true), QStringLiteral("Command: ?"));

    // An argument that itself looks like a placeholder is taken literally.
    Parser::CommandMatch grid = Parser::findCommandAt(QStringLiteral("GRID FN42"), 0, false);
    // The "%1" in the description is filled once, and the selected callsign is still appended
    // after it.
    grid.argument = QStringLiteral("%2");
    EXPECT_EQ(Parser::commandToolTip(grid, QStringLiteral("K1ABC"), true),
              QStringLiteral("My grid locator is %2. Directed to selected K1ABC."));
}

} // namespace
