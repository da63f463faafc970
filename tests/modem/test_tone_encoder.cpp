/*
 * Checks VELOX::encode against a bit-by-bit reference written here. Twelve characters of a
 * 64-symbol alphabet, three type bits and a 12-bit CRC form 87 message bits, and a generator
 * matrix gives 87 parity bits. Both are packed three bits per tone between three 7-tone Costas
 * blocks, 79 tones in all. Further tests cover fixed frames, the type bit mask, refused
 * characters, the parity checks seen by belief propagation, and the shared itone array.
 */
#include "core/ldpc.h"
#include "modem/VeloxEncode.h"
#include "modem/VeloxSubmode.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// Both sets are tried on every frame, so the encoder must take its Costas blocks from the
// argument.
constexpr VELOX::CostasBlocks original{
    {{4, 2, 5, 6, 1, 3, 0}, {4, 2, 5, 6, 1, 3, 0}, {4, 2, 5, 6, 1, 3, 0}}};
constexpr VELOX::CostasBlocks modified{
    {{0, 6, 2, 3, 5, 4, 1}, {1, 5, 0, 2, 3, 6, 4}, {2, 5, 0, 6, 4, 1, 3}}};

// 64 symbols, so each character's index fits in 6 bits.
const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-+";

// The parity generator, 22 hex digits per row, column 0 the top bit.
const char* const generator[87] = {
    // clang-format off
"23bba830e23b6b6f50982e", "1f8e55da218c5df3309052", "ca7b3217cd92bd59a5ae20",
    "56f78313537d0f4382964e", "6be396b5e2e819e373340c", "293548a138858328af4210",
    "cb6c6afcdc28bb3f7c6e86", "3f2a86f5c5bd225c961150", "849dd2d63673481860f62c",
    "56cdaec6e7ae14b43feeee", "04ef5cfa3766ba778f45a4", "c525ae4bd4f627320a3974",
    "41fd9520b2e4abeb2f989c", "7fb36c24085a34d8c1dbc4", "40fc3e44bb7d2bb2756e44",
    "d38ab0a1d2e52a8ec3bc76", "3d0f929ef3949bd84d4734", "45d3814f504064f80549ae",
    "f14dbf263825d0bd04b05e", "db714f8f64e8ac7af1a76e", "8d0274de71e7c1a8055eb0",
    "51f81573dd4049b082de14", "d8f937f31822e57c562370", "b6537f417e61d1a7085336",
    "ecbd7c73b9cd34c3720c8a", "3d188ea477f6fa41317a4e", "1ac4672b549cd6dba79bcc",
    "a377253773ea678367c3f6", "0dbd816fba1543f721dc72", "ca4186dd44c3121565cf5c",
    "29c29dba9c545e267762fe", "1616d78018d0b4745ca0f2", "fe37802941d66dde02b99c",
    "a9fa8e50bcb032c85e3304", "83f640f1a48a8ebc0443ea", "3776af54ccfbae916afde6",
    "a8fc906976c35669e79ce0", "f08a91fb2e1f78290619a8", "cc9da55fe046d0cb3a770c",
    "d36d662a69ae24b74dcbd8", "40907b01280f03c0323946", "d037db825175d851f3af00",
    "1bf1490607c54032660ede", "0af7723161ec223080be86", "eca9afa0f6b01d92305edc",
    "7a8dec79a51e8ac5388022", "9059dfa2bb20ef7ef73ad4", "6abb212d9739dfc02580f2",
    "f6ad4824b87c80ebfce466", "d747bfc5fd65ef70fbd9bc", "612f63acc025b6ab476f7c",
    "05209a0abb530b9e7e34b0", "45b7ab6242b77474d9f11a", "6c280d2a0523d9c4bc5946",
    "f1627701a2d692fd9449e6", "8d9071b7e7a6a2eed6965e", "bf4f56e073271f6ab4bf80",
    "c0fc3ec4fb7d2bb2756644", "57da6d13cb96a7689b2790", "a9fa2eefa6f8796a355772",
    "164cc861bdd803c547f2ac", "cc6de59755420925f90ed2", "a0c0033a52ab6299802fd2",
    "b274db8abd3c6f396ea356", "97d4169cb33e7435718d90", "81cfc6f18c35b1e1f17114",
    "481a2a0df8a23583f82d6c", "081c29a10d468ccdbcecb6", "2c4142bf42b01e71076acc",
    "a6573f3dc8b16c9d19f746", "c87af9a5d5206abca532a8", "012dee2198eba82b19a1da",
    "b1ca4ea2e3d173bad4379c", "b33ec97be83ce413f9acc8", "5b0f7742bca86b8012609a",
    "37d8e0af9258b9e8c5f9b2", "35ad3fb0faeb5f1b0c30dc", "6114e08483043fd3f38a8a",
    "cd921fdf59e882683763f6", "95e45ecd0135aca9d6e6ae", "2e547dd7a05f6597aac516",
    "14cd0f642fc0c5fe3a65ca", "3a0a1dfd7eee29c2e827e0", "c8b5dffc335095dcdcaf2a",
    "3dd01a59d86310743ec752", "8abdb889efbe39a510a118", "3f231f212055371cf3e2a2" // clang-format on
};

// Reads generator bit (row, column): column 5 lies in hex digit 5 / 4 = 1 of the row, at shift 3 -
// 5 % 4 = 2.
bool g(int row, int column)
{
    const int digit = std::stoi(std::string(1, generator[row][column / 4]), nullptr, 16);
    return (digit >> (3 - column % 4)) & 1;
}

// A straightforward model of the frame encoding, bit by bit.
std::array<int, 79> reference(int type, const VELOX::CostasBlocks& costas, const std::string& text)
{
    // Bits 0..71 hold the characters, six each with the most significant first, and bits 72..74
    // hold the type's low three bits.
    std::array<int, 87> m{};
    for (int c = 0; c < 12; ++c) {
        const int value = int(alphabet.find(text[std::size_t(c)]));
        for (int b = 0; b < 6; ++b)
            m[std::size_t(6 * c + b)] = (value >> (5 - b)) & 1;
    }
    for (int b = 0; b < 3; ++b)
        m[std::size_t(72 + b)] = (type >> (2 - b)) & 1;

    // Augmented CRC-12, polynomial 0xC06, over m[0..74] followed by 13 zero bits.
    unsigned crc = 0;
    // Each step takes the top bit before shifting in the next bit and, if it was set, folds in the
    // polynomial after the shift; steps 75..87 shift in the zeros.
    for (int i = 0; i < 88; ++i) {
        const unsigned bit = i < 75 ? unsigned(m[std::size_t(i)]) : 0u;
        const bool top = crc & 0x800;
        crc = ((crc << 1) | bit) & 0xFFF;
        if (top)
            crc ^= 0xC06;
    }
    crc ^= 0x2A;
    for (int b = 0; b < 12; ++b)
        m[std::size_t(75 + b)] = (crc >> (11 - b)) & 1;

    // Parity bit r is the XOR of the message bits where generator row r has a 1.
    std::array<int, 87> p{};
    for (int r = 0; r < 87; ++r)
        for (int c = 0; c < 87; ++c)
            p[std::size_t(r)] ^= g(r, c) & m[std::size_t(c)];

    std::array<int, 79> tones{};
    // The Costas blocks occupy tones 0..6, 36..42 and 72..78.
    for (int i = 0; i < 7; ++i) {
        tones[std::size_t(i)] = costas[0][std::size_t(i)];
        tones[std::size_t(36 + i)] = costas[1][std::size_t(i)];
        tones[std::size_t(72 + i)] = costas[2][std::size_t(i)];
    }
    // Twenty-nine tones of three bits each hold all 87 bits, parity in tones 7..35 and message in
    // 43..71, with the first bit as the tone's top bit.
    for (int k = 0; k < 29; ++k) {
        tones[std::size_t(7 + k)] =
            4 * p[std::size_t(3 * k)] + 2 * p[std::size_t(3 * k + 1)] + p[std::size_t(3 * k + 2)];
        tones[std::size_t(43 + k)] =
            4 * m[std::size_t(3 * k)] + 2 * m[std::size_t(3 * k + 1)] + m[std::size_t(3 * k + 2)];
    }
    return tones;
}

std::array<int, 79> encoded(int type, const VELOX::CostasBlocks& costas, const std::string& text)
{
    std::array<int, 79> tones{};
    VELOX::encode(type, costas, text.c_str(), tones.data());
    return tones;
}

TEST(ToneEncoder, MatchesTheReferenceEncoding)
{
    // The fixed seed keeps the random frames and types the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> character(0, 63), type(0, 7);
    std::vector<std::string> frames{"000000000000", "++++++++++++", "CQCQCQK1ABC-", "hello-world+"};
    // Forty random frames join the four fixed ones, and each frame gets a random type 0..7.
    for (int i = 0; i < 40; ++i) {
        std::string text;
        for (int c = 0; c < 12; ++c)
            text += alphabet[std::size_t(character(random))];
        frames.push_back(text);
    }
    for (const std::string& text : frames) {
        const int t = type(random);
        SCOPED_TRACE(text + " type " + std::to_string(t));
        EXPECT_EQ(encoded(t, original, text), reference(t, original, text));
        EXPECT_EQ(encoded(t, modified, text), reference(t, modified, text));
    }
}

TEST(ToneEncoder, AllZeroFrameCarriesOnlyTheCrc)
{
    // '0' is alphabet index 0 and the type is 0, so message bits 0..74 are zero, and tones 43..67,
    // which carry them, must all be 0.
    const auto tones = encoded(0, original, "000000000000");
    // m[75..86] = 0x2A = 000 000 101 010, in symbols 68 to 71.
    EXPECT_EQ((std::vector<int>(tones.begin() + 43, tones.begin() + 68)), std::vector<int>(25, 0));
    EXPECT_EQ((std::vector<int>(tones.begin() + 68, tones.begin() + 72)),
              (std::vector<int>{0, 0, 5, 2}));
    EXPECT_EQ((std::vector<int>(tones.begin(), tones.begin() + 7)),
              (std::vector<int>{4, 2, 5, 6, 1, 3, 0}));
}

TEST(ToneEncoder, OnlyTheLowThreeTypeBitsCount)
{
    // 13 is binary 1101, whose low three bits give 5, and 8 keeps none.
    EXPECT_EQ(encoded(8, modified, "K1ABCDEFGHIJ"), encoded(0, modified, "K1ABCDEFGHIJ"));
    EXPECT_EQ(encoded(13, modified, "K1ABCDEFGHIJ"), encoded(5, modified, "K1ABCDEFGHIJ"));
    EXPECT_NE(encoded(1, modified, "K1ABCDEFGHIJ"), encoded(0, modified, "K1ABCDEFGHIJ"));
}

TEST(ToneEncoder, RefusesCharactersOutsideTheAlphabetWithoutWriting)
{
    // A space, a slash and a two-byte non-ASCII sequence, each outside the alphabet.
    for (const std::string& text : {std::string("K1ABC DEFGHI"), std::string("K1ABC/DEFGHI"),
                                    std::string("K1ABC\xc3\xa9"
                                                "DEFGH")}) {
        std::array<int, 79> tones;
        // -1 is not a tone, so any write before the throw would show.
        tones.fill(-1);
        try {
            VELOX::encode(0, original, text.c_str(), tones.data());
            FAIL() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid character in message");
        }
        EXPECT_TRUE(std::all_of(tones.begin(), tones.end(), [](int t) { return t == -1; }));
    }
}

TEST(ToneEncoder, CodewordSatisfiesTheParityChecks)
{
    const auto tones = encoded(3, modified, "Zx9-+AbQrs01");
    // 174 LLRs, parity bits first and then message bits, each +10 for a 1 and -10 for a 0, read
    // from the tones in the encoder's packing order.
    veloxcore::decoder::Reliabilities llr{};
    for (int k = 0; k < 29; ++k)
        for (int b = 0; b < 3; ++b) {
            llr[std::size_t(3 * k + b)] =
                ((tones[std::size_t(7 + k)] >> (2 - b)) & 1) ? 10.f : -10.f;
            llr[std::size_t(87 + 3 * k + b)] =
                ((tones[std::size_t(43 + k)] >> (2 - b)) & 1) ? 10.f : -10.f;
        }
    veloxcore::decoder::MessageBits message{};
    veloxcore::decoder::Codeword codeword{};
    // Thirty iterations with no early stop, and 0 is the result this test expects for a valid
    // codeword.
    EXPECT_EQ(veloxcore::decoder::belief_propagation(llr, message, codeword, 30,
                                                     veloxcore::decoder::EarlyStop::Never, nullptr),
              0);
}

TEST(ToneEncoder, WritesTheSharedToneArray)
{
    // itone is the global tone array, and loadTone reads tone i back from it.
    VELOX::encode(2, modified, "CQCQCQK1ABC-", itone);
    const auto expected = reference(2, modified, "CQCQCQK1ABC-");
    for (int i = 0; i < 79; ++i)
        EXPECT_EQ(VELOX::loadTone(itone, i), expected[std::size_t(i)]);
}

} // namespace
