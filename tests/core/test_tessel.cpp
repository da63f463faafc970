/*
 * Tests the tessel dictionary coder: the order and content rules of its entries, the bit layout of
 * each index's codeword, longest-prefix lookup and whole-entry exists, and compress and decompress
 * in both dialects. compress yields pieces, each pairing a codeword, whose last bit flags a
 * following blank, with the number of input bytes it consumed. The helpers join piece bits so
 * decompress can be compared with the text as received, in which every byte no entry begins with
 * reads as "?". Random dictionary sentences drive round trips, cuts after every piece and a race
 * between threads.
 */
#include "core/tessel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tessel = veloxcore::protocol::tessel;

namespace {

// "0111 0000" -> bits; blanks are for reading only.
std::vector<bool> bits_of(std::string_view pattern)
{
    std::vector<bool> bits;
    for (const char c : pattern)
        if (c != ' ')
            bits.push_back(c == '1');
    return bits;
}

// Joins the codeword bits of the first count pieces, as a frame carrying only those pieces would.
std::vector<bool> joined_bits(const std::vector<tessel::Piece>& pieces, std::size_t count)
{
    std::vector<bool> bits;
    for (std::size_t i = 0; i < count; ++i)
        bits.insert(bits.end(), pieces[i].first.begin(), pieces[i].first.end());
    return bits;
}

std::vector<bool> joined_bits(const std::vector<tessel::Piece>& pieces)
{
    return joined_bits(pieces, pieces.size());
}

// Returns the position exists stores and records a failure when entry is not a whole entry.
unsigned position_of(const std::string& entry)
{
    unsigned position = 0;
    EXPECT_TRUE(tessel::exists(entry, &position)) << entry;
    return position;
}

// A byte is sendable when lookup finds an entry beginning with it; the position returned is
// ignored.
bool sendable(char c)
{
    bool found = false;
    tessel::lookup(std::string(1, c), &found);
    return found;
}

// The text as it arrives: "?" for every byte that no entry begins with.
std::string as_received(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return !sendable(c); }, '?');
    return text;
}

// Words and blanks drawn from the dictionary, with single and double blanks.
std::string random_sentence(std::mt19937& rng)
{
    // Blanks follow a word as b falls: two for 0 (one in six), one for 1 to 3 (three in six), and
    // none for 4 or 5, so some words run together and cut differently.
    std::uniform_int_distribution<unsigned> position(0, tessel::_Tessel_SIZE - 1);
    std::uniform_int_distribution<int> words(1, 8);
    std::uniform_int_distribution<int> blanks(0, 5);
    std::string text;
    for (int n = words(rng); n > 0; --n) {
        text += tessel::entry_text(tessel::_Tessel_MAP[position(rng)]);
        const int b = blanks(rng);
        text += b == 0 ? "  " : b < 4 ? " " : "";
    }
    return text;
}

// ---- the committed dictionary -----------------------------------------------------------

TEST(TesselDictionary, FollowsTheListRules)
{
    // The first 70 entries are these single characters in this order; the literal is split only
    // across lines.
    const std::string basic =
        "ETAOINSHRDLCUMWFGYPB,.VK-+\"?!'X)(0J1Q=2:Z3549867_/&$%#@*><[]{}|;^`~ "
        "\\\n";
    ASSERT_EQ(basic.size(), 70u);
    for (unsigned i = 0; i < basic.size(); ++i)
        EXPECT_EQ(tessel::entry_text(tessel::_Tessel_MAP[i]), basic.substr(i, 1)) << i;

    std::set<std::string_view> texts;
    for (unsigned i = 0; i < tessel::_Tessel_SIZE; ++i) {
        const tessel::Entry& entry = tessel::_Tessel_MAP[i];
        const std::string_view text = tessel::entry_text(entry);
        // Each entry stores its own index and a length that matches strlen of its word. Texts run
        // 1 to 26 bytes and must be distinct, and longer ones use printable ASCII without lower
        // case.
        ASSERT_EQ(entry.index, i);
        ASSERT_EQ(std::strlen(entry.word), std::size_t(entry.length)) << i;
        ASSERT_GE(text.size(), 1u) << i;
        ASSERT_LE(text.size(), 26u) << i;
        ASSERT_TRUE(texts.insert(text).second) << "duplicate " << text;
        if (text.size() > 1) {
            for (const char ch : text) {
                const auto c = static_cast<unsigned char>(ch);
                ASSERT_TRUE(c >= 0x21 && c <= 0x7E && !(c >= 'a' && c <= 'z')) << i << ": " << text;
            }
        }
    }

    std::vector<unsigned char> extras = {0x1A, 0xA1, 0xBF};
    for (unsigned c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7)
            extras.push_back(static_cast<unsigned char>(c));
    // Skipping 0xD7 leaves 33 bytes. Together with the 70 basic characters, the final count shows
    // the one-byte entries are exactly these 103.
    ASSERT_EQ(extras.size(), 33u);
    std::set<unsigned char> one_byte;
    for (const auto text : texts)
        if (text.size() == 1)
            one_byte.insert(static_cast<unsigned char>(text[0]));
    for (const unsigned char c : extras)
        EXPECT_TRUE(one_byte.count(c)) << int(c);
    EXPECT_EQ(one_byte.size(), 70u + 33u);
}

// ---- codewords --------------------------------------------------------------------------

TEST(TesselCodeword, MatchesTheCodeTable)
{
    // With four-bit groups, 0000 to 0110 are seven stoppers that end a codeword and 0111 to 1111
    // are nine continuers before one, so each extra group multiplies the count by nine. Indexes 0
    // to 6 take one group, 63 two-group codewords start at 7, 567 three-group ones at 70, 5103 at
    // 637 and 45927 at 5740. Index 69, the last with two groups, is continuer 1111 (the ninth)
    // then stopper 0110: 7 + 8 * 7 + 6 = 69.
    const struct
    {
        unsigned index;
        const char* bits; // without the blank flag
    } cases[] = {
        {0, "0000"},
        {6, "0110"},
        {7, "0111 0000"},
        {69, "1111 0110"},
        {70, "0111 0111 0000"},
        {636, "1111 1111 0110"},
        {637, "0111 0111 0111 0000"},
        {5739, "1111 1111 1111 0110"},
        {5740, "0111 0111 0111 0111 0000"},
        {51667, "0111 0111 0111 0111 0111 0000"},
        {262143, "1011 1100 1001 1000 1111 0000"},
    };
    for (const auto& c : cases) {
        for (const bool flag : {false, true}) {
            auto expected = bits_of(c.bits);
            expected.push_back(flag);
            EXPECT_EQ(tessel::codeword(c.index, flag), expected) << c.index << " " << flag;
        }
    }
    // The largest index tested needs six groups plus the flag, 25 bits.
    EXPECT_EQ(tessel::codeword(262143, false).size(), 25u);
    // Other shapes: 9 = 5 + 4 with five stoppers is one continuer (5 + 0) and the stopper 4.
    EXPECT_EQ(tessel::codeword(9, false, 3, 5, 4), bits_of("101 100 0"));
    EXPECT_TRUE(tessel::codeword(5, false, 4, 0, 9).empty());
}

TEST(TesselCodeword, EveryEntryDecodesFromItsCodeword)
{
    // Each index decodes alone to its entry text, plus one blank when the flag is set.
    for (unsigned i = 0; i < tessel::_Tessel_SIZE; ++i) {
        const auto text = std::string(tessel::entry_text(tessel::_Tessel_MAP[i]));
        ASSERT_EQ(tessel::decompress(tessel::codeword(i, false)), text) << i;
        ASSERT_EQ(tessel::decompress(tessel::codeword(i, true)), text + " ") << i;
    }
}

// ---- lookup and exists ------------------------------------------------------------------

TEST(TesselLookup, FindsTheLongestEntryAtTheFront)
{
    const struct
    {
        std::string text;
        bool found;
        std::string entry; // the entry found, when found
    } cases[] = {
        {"", false, ""},
        {"HELLO", true, "HELLO"},
        {"HELLOQX", true, "HELLO"},
        {"HELLO WORLD", true, "HELLO"},
        {"WORLDWIDEWEB", true, "WORLDWIDE"},
        {"\nX", true, "\n"},
        {"\xC4RGER", true, "\xC4"},
        {"hello", false, ""},
        {"\x80", false, ""},
        {std::string("E\0T", 3), true, "E"},
    };
    for (const auto& c : cases) {
        // found starts opposite to the expectation, so the check shows lookup writes it either
        // way. Without a match the position is 0.
        bool found = !c.found;
        const unsigned position = tessel::lookup(c.text, &found);
        EXPECT_EQ(found, c.found) << c.text;
        if (c.found)
            EXPECT_EQ(tessel::entry_text(tessel::_Tessel_MAP[position]), c.entry) << c.text;
        else
            EXPECT_EQ(position, 0u) << c.text;
        // The C-string overload must agree, and a null found pointer is accepted.
        EXPECT_EQ(tessel::lookup(c.text.c_str(), nullptr), position) << c.text;
    }

    // A null text finds nothing: position 0 and found false.
    bool found = true;
    EXPECT_EQ(tessel::lookup(static_cast<const char*>(nullptr), &found), 0u);
    EXPECT_FALSE(found);
}

TEST(TesselLookup, ExistsOnlyForWholeEntries)
{
    const struct
    {
        std::string word;
        bool exists;
        std::string prefix; // the entry whose position is stored, empty for position 0
    } cases[] = {
        {"HELLO", true, "HELLO"},
        {"HELL", true, "HELL"}, // a prefix of a longer entry that is an entry too
        {"HEL", true, "HEL"},
        {"HELLOQ", false, "HELLO"},  // longer than its longest prefix entry
        {"WORLDWI", false, "WORLD"}, // a prefix of WORLDWIDE that is no entry
        {"hello", false, ""},
        {"", false, ""},
        {std::string("E\0", 2), false, "E"},
    };
    for (const auto& c : cases) {
        // exists overwrites this sentinel in every case, with the longest entry prefixing the word
        // or with 0 when none does. "WORLDWI" stores WORLD, since WORLDWIDE is longer than the
        // word.
        unsigned index = 12345;
        EXPECT_EQ(tessel::exists(c.word, &index), c.exists) << c.word;
        EXPECT_EQ(index, c.prefix.empty() ? 0u : position_of(c.prefix)) << c.word;
        EXPECT_EQ(tessel::exists(c.word, nullptr), c.exists) << c.word;
    }
}

// ---- compress ---------------------------------------------------------------------------

struct ExpectedPiece
{
    std::string entry;
    bool blank_follows;
    // Input bytes the piece used, including the blank its flag stands for: in "E E" the first
    // piece consumes 2.
    int consumed;
};

struct CompressCase
{
    const char* name;
    std::string text;
    std::vector<ExpectedPiece> pieces;
    std::string decoded;

    friend void PrintTo(const CompressCase& c, std::ostream* os) { *os << c.name; }
};

class TesselCompress : public testing::TestWithParam<CompressCase>
{
};

TEST_P(TesselCompress, CodesTheTextPieceByPiece)
{
    const CompressCase& c = GetParam();
    // Each piece must equal the codeword of its expected entry and flag, and all pieces together
    // must decode to the expected text.
    const auto pieces = tessel::compress(c.text);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const ExpectedPiece& expected = c.pieces[i];
        EXPECT_EQ(pieces[i].first,
                  tessel::codeword(position_of(expected.entry), expected.blank_follows))
            << "piece " << i;
        EXPECT_EQ(pieces[i].second, expected.consumed) << "piece " << i;
    }
    EXPECT_EQ(tessel::decompress(joined_bits(pieces)), c.decoded);
}

// A blank flag absorbs exactly one following blank, so a second blank, or a leading one, goes as
// its own " " piece. An unsendable byte goes as a "?" piece consuming 1, or 2 with the blank after
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TesselCompress,
    testing::Values(CompressCase{"Empty", "", {}, ""},
                    CompressCase{"SingleBlank", " ", {{" ", false, 1}}, " "},
                    CompressCase{"TwoWords", "E E", {{"E", true, 2}, {"E", false, 1}}, "E E"},
                    CompressCase{"TrailingBlank", "HELLO ", {{"HELLO", true, 6}}, "HELLO "},
                    CompressCase{
                        "LeadingBlank", " HELLO", {{" ", false, 1}, {"HELLO", false, 5}}, " HELLO"},
                    CompressCase{"TwoBlanksBetweenWords",
                                 "CQ  DX",
                                 {{"CQ", true, 3}, {" ", false, 1}, {"DX", false, 2}},
                                 "CQ  DX"},
                    CompressCase{"LineFeedAndLatin1",
                                 "\xC4 \nOK",
                                 {{"\xC4", true, 2}, {"\n", false, 1}, {"OK", false, 2}},
                                 "\xC4 \nOK"},
                    CompressCase{"UnsendableAlone", "\t", {{"?", false, 1}}, "?"},
                    CompressCase{"UnsendableBetweenWords",
                                 "E \x80 E",
                                 {{"E", true, 2}, {"?", true, 2}, {"E", false, 1}},
                                 "E ? E"}),
    [](const testing::TestParamInfo<CompressCase>& info) { return info.param.name; });

TEST(TesselCompressLongWord, SplitsAndFlagsOnlyItsLastPiece)
{
    const std::string word = "WORLDWIDEHELLOWORLDWIDEHELLO"; // longer than every entry
    const auto pieces = tessel::compress(word + " E");
    ASSERT_GE(pieces.size(), 3u);
    // The word is longer than any entry and splits into several pieces. Only its last piece, at
    // index size - 2, carries the flag, so no blank appears inside the word and the final "E" has
    // none.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
        EXPECT_EQ(pieces[i].first.back(), i + 2 == pieces.size()) << "piece " << i;
    EXPECT_EQ(tessel::decompress(joined_bits(pieces)), word + " E");
}

// A byte that no entry begins with goes as "?" and counts as one: no character is lost or
// sent as another, and the words on either side stay apart.
TEST(TesselCompress, UnsendableBytesGoAsQuestionMarks)
{
    const struct
    {
        std::string text;
        std::string received;
    } cases[] = {
        {"hello", "?????"},
        {"HELL\x80O WORLD", "HELL?O WORLD"},
        {"HELLOx WORLD", "HELLO? WORLD"},
        {"CQ dx DE", "CQ ?? DE"},
        {"\x01\x02HI", "??HI"},
        {"HI\t", "HI?"},
        {"\xC4\xE4 \xD7\n\x1A", "\xC4? ?\n\x1A"},
    };
    // sendable_text must predict what decompress yields. The consumed counts sum to the input
    // length because each unsendable byte consumes one.
    for (const auto& c : cases) {
        EXPECT_EQ(tessel::sendable_text(c.text), c.received) << c.text;
        const auto pieces = tessel::compress(c.text);
        int consumed = 0;
        for (const auto& piece : pieces)
            consumed += piece.second;
        EXPECT_EQ(consumed, int(c.text.size())) << c.text;
        EXPECT_EQ(tessel::decompress(joined_bits(pieces)), c.received) << c.text;
    }
}

// Any leading run of pieces must cut the text exactly where its counts say: framing
// sends the rest in the next frame, so a miscount would repeat or lose text.
TEST(TesselCompressRoundTrip, RandomSentencesSurviveAndCutCleanly)
{
    // A fixed seed keeps the 300 rounds the same on every run.
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> coin(0, 3);
    const std::string unsendable = "abz\t\r\x80\xE4\xFF";
    std::uniform_int_distribution<std::size_t> pick(0, unsendable.size() - 1);

    for (int round = 0; round < 300; ++round) {
        std::string text = random_sentence(rng);
        // Odd rounds put an unsendable byte before about one character in four.
        if (round % 2) {
            // Sprinkle bytes that no entry begins with.
            std::string mixed;
            for (const char ch : text) {
                if (coin(rng) == 0)
                    mixed += unsendable[pick(rng)];
                mixed += ch;
            }
            text = mixed;
        }
        const std::string decoded = as_received(text);

        const auto pieces = tessel::compress(text);
        ASSERT_EQ(tessel::decompress(joined_bits(pieces)), decoded) << text;

        int consumed = 0;
        // For k from 0 to all pieces, the first k pieces decoded plus a fresh compress of the text
        // after their summed counts must give the whole received text. consumed grows after the
        // check, so rest starts exactly after piece k.
        for (std::size_t k = 0; k <= pieces.size(); ++k) {
            const std::string rest = text.substr(consumed);
            ASSERT_EQ(tessel::decompress(joined_bits(pieces, k)) +
                          tessel::decompress(joined_bits(tessel::compress(rest))),
                      decoded)
                << "cut after " << k << " pieces of \"" << text << "\"";
            if (k < pieces.size())
                consumed += pieces[k].second;
        }
        EXPECT_EQ(consumed, int(text.size())) << text;
    }
}

// ---- decompress -------------------------------------------------------------------------

TEST(TesselDecompress, MalformedInputEndsTheText)
{
    // The protocol drops the whole text at a malformed codeword; the codec keeps what came
    // before it.
    const std::string seven_continuers = "0111 0111 0111 0111 0111 0111 0111";
    // A codeword holds at most seven continuers. An eighth, the case named for a continuer value
    // reaching the size, or a final group lacking its stopper is malformed. A well-formed index
    // past the table only ends the text, keeping "E " in both dialects.
    const struct
    {
        const char* name;
        std::string bits;
        std::string text;
        std::string codec_text;
    } cases[] = {
        {"nothing", "", "", ""},
        {"three bits", "000", "", ""},
        {"continuer without stopper", "1111", "", ""},
        {"final stopper without flag", "0000", "E", "E"},
        {"final stopper with flag", "0000 1", "E ", "E "},
        {"short tail ignored", "0000 0 101", "E", "E"},
        {"last codeword lacks stopper", "0000 1 0111", "", "E "},
        {"eight continuers", "0000 1 " + seven_continuers + " 0111 0000 0", "", "E "},
        {"continuer value reaches the size", "0000 1 1111 1111 1111 1111 1111 1111", "", "E "},
        {"six continuers beyond the table", "0000 1 0111 0111 0111 0111 0111 0111 0000 0 0000 0",
         "E ", "E "},
        {"seven continuers beyond the table", "0000 1 " + seven_continuers + " 0000 0 0000 0", "E ",
         "E "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tessel::decompress(bits_of(c.bits)), c.text) << c.name;
        EXPECT_EQ(tessel::decompress(bits_of(c.bits), veloxcore::protocol::Dialect::Codec),
                  c.codec_text)
            << c.name;
    }

    // A well-formed codeword past the dictionary ends the text where it stands.
    std::vector<bool> bits = tessel::codeword(0, true);
    // Index 262144 lies past the table. The codeword for index 1 after it must not show up, so
    // decoding stops rather than skipping.
    for (const unsigned index : {262144u, 1u}) {
        const auto word = tessel::codeword(index, false);
        bits.insert(bits.end(), word.begin(), word.end());
    }
    EXPECT_EQ(tessel::decompress(bits), "E ");
}

// ---- threads ----------------------------------------------------------------------------

// Runs in a fresh process under CTest, so the threads race for the one-time index build.
TEST(TesselThreads, ConcurrentCodingMatchesSequential)
{
    std::mt19937 rng(73);
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i)
        texts.push_back(random_sentence(rng));

    // Each thread reads all 200 texts from its own start, 25 * t, so threads touch different texts
    // at once. Each writes only its own results vector, so no lock is needed.
    constexpr int kThreads = 8;
    std::vector<std::vector<std::string>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&texts, &result = results[t], t] {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const auto& text = texts[(i + t * 25) % texts.size()];
                unsigned index = 0;
                tessel::exists(text, &index);
                result.push_back(tessel::decompress(joined_bits(tessel::compress(text))) + "|" +
                                 std::to_string(index));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    // After join, each result must match the text itself, which random_sentence makes fully
    // sendable, and the position exists stores when run on this thread alone.
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(results[t].size(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto& text = texts[(i + t * 25) % texts.size()];
            unsigned index = 0;
            tessel::exists(text, &index);
            EXPECT_EQ(results[t][i], text + "|" + std::to_string(index));
        }
    }
}

} // namespace
