/*
 * Compile-time tables for a (174,87) LDPC code. Each generator row is given as a hexadecimal
 * string, and pack_generator turns those rows into one flat bit string of 64-bit words. The sparse
 * list of checks, kParityChecks, is the source for the other tables: transpose_checks inverts it
 * into the three checks of every position, and the two slot tables record where each
 * check-to-position edge sits in both directions. Every table is a constexpr value, so each must
 * be defined after the tables its builder reads. A message-passing step can then go from an edge
 * to its reverse edge by direct indexing, with no search.
 */
#pragma once

// The (174,87) LDPC code that protects every frame: its parity-generator matrix, its sparse
// parity-check structure and the index maps that message passing walks.
//
// Codeword layout: positions 0..86 hold the parity bits, 87..173 the 87 message bits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veloxcore::decoder {

// Positions 0..86 are parity bits and positions 87..173 are message bits, so the count is 87 + 87.
inline constexpr std::size_t kCodewordBitCount = 174;
inline constexpr std::size_t kParityBitCount = 87;
inline constexpr std::size_t kCheckCount = 87;
// The widest checks have seven members, which is why a ParityCheck row has 1 + 7 entries: the
// count first, then the members.
inline constexpr std::size_t kMaxCheckMembers = 7;
// transpose_checks fills exactly this many slots per position. The member counts of kParityChecks
// add up to 522, which is 174 × 3.
inline constexpr std::size_t kChecksPerPosition = 3;

// Row j of the parity-generator matrix G: the 87 bits G(j, 0)..G(j, 86) followed by one zero
// bit, most significant first, as 22 hexadecimal digits. Parity bit j is the XOR of the
// message bits k with G(j, k) = 1.
inline constexpr std::array<std::string_view, kParityBitCount> kGeneratorRows = {
    // clang-format off
    "23BBA830E23B6B6F50982E", // 0
    "1F8E55DA218C5DF3309052", // 1
    "CA7B3217CD92BD59A5AE20", // 2
    "56F78313537D0F4382964E", // 3
    "6BE396B5E2E819E373340C", // 4
    "293548A138858328AF4210", // 5
    "CB6C6AFCDC28BB3F7C6E86", // 6
    "3F2A86F5C5BD225C961150", // 7
    "849DD2D63673481860F62C", // 8
    "56CDAEC6E7AE14B43FEEEE", // 9
    "04EF5CFA3766BA778F45A4", // 10
    "C525AE4BD4F627320A3974", // 11
    "41FD9520B2E4ABEB2F989C", // 12
    "7FB36C24085A34D8C1DBC4", // 13
    "40FC3E44BB7D2BB2756E44", // 14
    "D38AB0A1D2E52A8EC3BC76", // 15
    "3D0F929EF3949BD84D4734", // 16
    "45D3814F504064F80549AE", // 17
    "F14DBF263825D0BD04B05E", // 18
    "DB714F8F64E8AC7AF1A76E", // 19
    "8D0274DE71E7C1A8055EB0", // 20
    "51F81573DD4049B082DE14", // 21
    "D8F937F31822E57C562370", // 22
    "B6537F417E61D1A7085336", // 23
    "ECBD7C73B9CD34C3720C8A", // 24
    "3D188EA477F6FA41317A4E", // 25
    "1AC4672B549CD6DBA79BCC", // 26
    "A377253773EA678367C3F6", // 27
    "0DBD816FBA1543F721DC72", // 28
    "CA4186DD44C3121565CF5C", // 29
    "29C29DBA9C545E267762FE", // 30
    "1616D78018D0B4745CA0F2", // 31
    "FE37802941D66DDE02B99C", // 32
    "A9FA8E50BCB032C85E3304", // 33
    "83F640F1A48A8EBC0443EA", // 34
    "3776AF54CCFBAE916AFDE6", // 35
    "A8FC906976C35669E79CE0", // 36
    "F08A91FB2E1F78290619A8", // 37
    "CC9DA55FE046D0CB3A770C", // 38
    "D36D662A69AE24B74DCBD8", // 39
    "40907B01280F03C0323946", // 40
    "D037DB825175D851F3AF00", // 41
    "1BF1490607C54032660EDE", // 42
    "0AF7723161EC223080BE86", // 43
    "ECA9AFA0F6B01D92305EDC", // 44
    "7A8DEC79A51E8AC5388022", // 45
    "9059DFA2BB20EF7EF73AD4", // 46
    "6ABB212D9739DFC02580F2", // 47
    "F6AD4824B87C80EBFCE466", // 48
    "D747BFC5FD65EF70FBD9BC", // 49
    "612F63ACC025B6AB476F7C", // 50
    "05209A0ABB530B9E7E34B0", // 51
    "45B7AB6242B77474D9F11A", // 52
    "6C280D2A0523D9C4BC5946", // 53
    "F1627701A2D692FD9449E6", // 54
    "8D9071B7E7A6A2EED6965E", // 55
    "BF4F56E073271F6AB4BF80", // 56
    "C0FC3EC4FB7D2BB2756644", // 57
    "57DA6D13CB96A7689B2790", // 58
    "A9FA2EEFA6F8796A355772", // 59
    "164CC861BDD803C547F2AC", // 60
    "CC6DE59755420925F90ED2", // 61
    "A0C0033A52AB6299802FD2", // 62
    "B274DB8ABD3C6F396EA356", // 63
    "97D4169CB33E7435718D90", // 64
    "81CFC6F18C35B1E1F17114", // 65
    "481A2A0DF8A23583F82D6C", // 66
    "081C29A10D468CCDBCECB6", // 67
    "2C4142BF42B01E71076ACC", // 68
    "A6573F3DC8B16C9D19F746", // 69
    "C87AF9A5D5206ABCA532A8", // 70
    "012DEE2198EBA82B19A1DA", // 71
    "B1CA4EA2E3D173BAD4379C", // 72
    "B33EC97BE83CE413F9ACC8", // 73
    "5B0F7742BCA86B8012609A", // 74
    "37D8E0AF9258B9E8C5F9B2", // 75
    "35AD3FB0FAEB5F1B0C30DC", // 76
    "6114E08483043FD3F38A8A", // 77
    "CD921FDF59E882683763F6", // 78
    "95E45ECD0135ACA9D6E6AE", // 79
    "2E547DD7A05F6597AAC516", // 80
    "14CD0F642FC0C5FE3A65CA", // 81
    "3A0A1DFD7EEE29C2E827E0", // 82
    "C8B5DFFC335095DCDCAF2A", // 83
    "3DD01A59D86310743EC752", // 84
    "8ABDB889EFBE39A510A118", // 85
    "3F231F212055371CF3E2A2", // 86
    // clang-format on
};

// G as one row-major bit string of 87 x 87 bits: bit 87 j + k is G(j, k), and bit n of the
// string is bit n % 64 of word n / 64. The bits after the last one are zero.
inline constexpr std::size_t kGeneratorWordCount = (kParityBitCount * kParityBitCount + 63) / 64;

namespace detail {

// Only '0'..'9' and the capital letters 'A'..'F' are expected, and kGeneratorRows uses only those.
// For example, 'C' gives 'C' - 'A' + 10 = 12.
constexpr unsigned hex_digit(char c)
{
    // The digits sort below the capital letters, so a single comparison is enough to pick the
    // branch.
    return c <= '9' ? unsigned(c - '0') : unsigned(c - 'A' + 10);
}

// Reads columns 0..86 of each row, so the 88th bit of every row (its padding zero) is never read.
// Example: row 1, column 5 is bit 2 of the row's second digit, and it lands at n = 87 + 5 = 92,
// which is word 1, bit 28.
constexpr std::array<std::uint64_t, kGeneratorWordCount> pack_generator()
{
    // The words start at zero, so only the 1 bits need to be ORed in. The 47 bits after bit 7568
    // of the 119th word stay 0.
    std::array<std::uint64_t, kGeneratorWordCount> words{};
    for (std::size_t row = 0; row < kParityBitCount; ++row) {
        for (std::size_t column = 0; column < kParityBitCount; ++column) {
            // Each hexadecimal digit covers four columns, so column / 4 selects the digit.
            const unsigned digit = hex_digit(kGeneratorRows[row][column / 4]);
            // Column 4m is the digit's bit 3, because the row is written most significant bit
            // first.
            if ((digit >> (3 - column % 4)) & 1u) {
                const std::size_t n = kParityBitCount * row + column;
                // Packs the bit in the same layout as kGeneratorBits: bit n goes to word n / 64,
                // bit n % 64.
                words[n / 64] |= std::uint64_t{1} << (n % 64);
            }
        }
    }
    return words;
}

} // namespace detail

// 87 × 87 = 7569 bits round up to 119 words. The table is filled during constant evaluation.
inline constexpr std::array<std::uint64_t, kGeneratorWordCount> kGeneratorBits =
    detail::pack_generator();

// One parity check: the member count (5, 6 or 7), then the member codeword positions in
// ascending order, unused slots 0. The members of every check XOR to 0 in every codeword.
using ParityCheck = std::array<std::int32_t, 1 + kMaxCheckMembers>;

// Checks 39, 45, 55 and 60 have seven members; checks 62, 69, 80 and 84 have five; all the others
// have six. Every entry is a position from 0 to 173, and transpose_checks uses these entries as
// indices.
inline constexpr std::array<ParityCheck, kCheckCount> kParityChecks = {{
    // clang-format off
    {  6,   0,  29,  59,  88, 117, 146,   0}, // 0
    {  6,   1,  30,  60,  89, 118, 146,   0}, // 1
    {  6,   2,  31,  61,  90, 119, 147,   0}, // 2
    {  6,   3,  32,  62,  91, 120, 148,   0}, // 3
    {  6,   1,  33,  63,  92, 121, 149,   0}, // 4
    {  6,   4,  32,  64,  93, 122, 147,   0}, // 5
    {  6,   5,  33,  65,  94, 123, 150,   0}, // 6
    {  6,   6,  34,  66,  95, 119, 151,   0}, // 7
    {  6,   7,  35,  67,  96, 124, 152,   0}, // 8
    {  6,   8,  36,  68,  97, 125, 151,   0}, // 9
    {  6,   9,  37,  69,  98, 126, 153,   0}, // 10
    {  6,  10,  38,  70,  99, 125, 154,   0}, // 11
    {  6,  11,  39,  60, 100, 127, 144,   0}, // 12
    {  6,   9,  32,  59,  94, 127, 155,   0}, // 13
    {  6,  12,  40,  71,  96, 125, 156,   0}, // 14
    {  6,  12,  41,  72,  89, 128, 155,   0}, // 15
    {  6,  13,  38,  73,  98, 129, 157,   0}, // 16
    {  6,  14,  42,  74, 101, 130, 158,   0}, // 17
    {  6,  15,  42,  70, 102, 117, 159,   0}, // 18
    {  6,  16,  43,  75,  97, 129, 155,   0}, // 19
    {  6,  17,  44,  59,  95, 131, 160,   0}, // 20
    {  6,  18,  45,  72,  82, 132, 161,   0}, // 21
    {  6,  11,  37,  76, 101, 133, 162,   0}, // 22
    {  6,  18,  46,  77, 103, 134, 146,   0}, // 23
    {  6,   0,  31,  76, 104, 135, 163,   0}, // 24
    {  6,  19,  47,  72, 105, 122, 162,   0}, // 25
    {  6,  20,  40,  78, 106, 136, 164,   0}, // 26
    {  6,  21,  41,  65, 107, 137, 151,   0}, // 27
    {  6,  17,  41,  79, 108, 138, 153,   0}, // 28
    {  6,  22,  48,  80, 109, 134, 165,   0}, // 29
    {  6,  15,  49,  81,  90, 128, 157,   0}, // 30
    {  6,   2,  47,  62, 106, 123, 166,   0}, // 31
    {  6,   5,  50,  66, 110, 133, 154,   0}, // 32
    {  6,  23,  34,  76,  99, 121, 161,   0}, // 33
    {  6,  19,  44,  75, 111, 139, 156,   0}, // 34
    {  6,  20,  35,  63,  91, 129, 158,   0}, // 35
    {  6,   7,  51,  82, 110, 117, 165,   0}, // 36
    {  6,  20,  52,  83, 112, 137, 167,   0}, // 37
    {  6,  24,  50,  78,  88, 121, 157,   0}, // 38
    {  7,  21,  43,  74, 106, 132, 154, 171}, // 39
    {  6,   8,  53,  83,  89, 140, 168,   0}, // 40
    {  6,  21,  53,  84, 109, 135, 160,   0}, // 41
    {  6,   7,  36,  64, 101, 128, 169,   0}, // 42
    {  6,  18,  38,  84, 113, 138, 149,   0}, // 43
    {  6,  25,  54,  70,  92, 141, 166,   0}, // 44
    {  7,  26,  55,  64,  95, 132, 159, 173}, // 45
    {  6,  27,  30,  85,  99, 116, 170,   0}, // 46
    {  6,  27,  51,  69, 103, 131, 143,   0}, // 47
    {  6,  23,  56,  67,  94, 136, 141,   0}, // 48
    {  6,   6,  29,  71, 109, 142, 150,   0}, // 49
    {  6,   3,  50,  75, 114, 126, 167,   0}, // 50
    {  6,  15,  44,  86, 113, 124, 171,   0}, // 51
    {  6,  14,  29,  85, 114, 122, 149,   0}, // 52
    {  6,  22,  45,  63,  90, 143, 172,   0}, // 53
    {  6,  22,  34,  74, 112, 144, 152,   0}, // 54
    {  7,  13,  40,  86, 107, 116, 148, 169}, // 55
    {  6,  24,  39,  84,  93, 123, 158,   0}, // 56
    {  6,  24,  57,  68, 115, 142, 173,   0}, // 57
    {  6,  28,  42,  60, 115, 131, 161,   0}, // 58
    {  6,  14,  57,  87, 111, 120, 163,   0}, // 59
    {  7,   3,  58,  71, 113, 118, 162, 172}, // 60
    {  6,  26,  46,  85,  97, 133, 152,   0}, // 61
    {  5,   4,  43,  77, 108, 140,   0,   0}, // 62
    {  6,   9,  45,  68, 102, 135, 164,   0}, // 63
    {  6,   8,  49,  58,  92, 127, 163,   0}, // 64
    {  6,  13,  56,  57, 108, 119, 165,   0}, // 65
    {  6,  16,  54,  61, 115, 124, 153,   0}, // 66
    {  6,   2,  53,  69, 100, 139, 169,   0}, // 67
    {  6,   0,  35,  81, 107, 126, 173,   0}, // 68
    {  5,   4,  52,  80, 104, 139,   0,   0}, // 69
    {  6,  28,  52,  66,  98, 141, 172,   0}, // 70
    {  6,  17,  48,  73,  96, 114, 166,   0}, // 71
    {  6,   1,  56,  62, 102, 137, 156,   0}, // 72
    {  6,  25,  37,  78, 111, 134, 170,   0}, // 73
    {  6,  10,  51,  65,  87, 118, 147,   0}, // 74
    {  6,  19,  39,  67, 116, 140, 159,   0}, // 75
    {  6,  10,  47,  80,  88, 145, 168,   0}, // 76
    {  6,  28,  46,  79,  91, 145, 171,   0}, // 77
    {  6,   5,  31,  86, 103, 144, 168,   0}, // 78
    {  6,  26,  33,  73, 105, 130, 164,   0}, // 79
    {  5,  11,  55,  83,  87, 138,   0,   0}, // 80
    {  6,  12,  55,  61, 110, 145, 170,   0}, // 81
    {  6,  25,  36,  79, 104, 143, 150,   0}, // 82
    {  6,  16,  30,  81, 112, 120, 160,   0}, // 83
    {  5,  27,  48,  58,  93, 136,   0,   0}, // 84
    {  6,   6,  54,  82, 100, 130, 167,   0}, // 85
    {  6,  23,  49,  77, 105, 142, 148,   0}, // 86
    // clang-format on
}};

// For every codeword position, the three checks it belongs to, in ascending order: the
// transpose of kParityChecks.
using PositionChecks = std::array<std::int32_t, kChecksPerPosition>;

namespace detail {

// The checks are visited in ascending order of h, so the three entries for each position also come
// out in ascending order.
constexpr std::array<PositionChecks, kCodewordBitCount> transpose_checks()
{
    std::array<PositionChecks, kCodewordBitCount> table{};
    // Counts how many checks have been recorded so far for each position. This count is the next
    // free slot in that position's entry.
    std::array<std::size_t, kCodewordBitCount> filled{};
    for (std::size_t h = 0; h < kCheckCount; ++h) {
        // The members start at index 1, so the loop runs up to and including the count, and the
        // padding zeros after the count are never read.
        for (int i = 1; i <= kParityChecks[h][0]; ++i) {
            const auto v = static_cast<std::size_t>(kParityChecks[h][i]);
            // Example: position 0 is a member of checks 0, 24 and 68, so table[0] becomes {0, 24,
            // 68}.
            table[v][filled[v]++] = static_cast<std::int32_t>(h);
        }
    }
    return table;
}

} // namespace detail

// This must come after kParityChecks and before the slot tables, which read it during constant
// evaluation.
inline constexpr std::array<PositionChecks, kCodewordBitCount> kPositionChecks =
    detail::transpose_checks();

namespace detail {

// Where each edge of the check graph sits in the other table, so that message passing can
// find the reverse message of an edge without searching.
//   kMemberSlot[h][i]: which of position v's three checks is h, for member i of check h at v.
//   kCheckSlot[v][k]:  which member of check kPositionChecks[v][k] is position v.
constexpr std::array<std::array<std::int32_t, kMaxCheckMembers>, kCheckCount> make_member_slots()
{
    // Slots past a check's member count stay 0 and are never read.
    std::array<std::array<std::int32_t, kMaxCheckMembers>, kCheckCount> slots{};
    for (std::size_t h = 0; h < kCheckCount; ++h) {
        // The index i counts members from 0, while the members themselves are stored from index 1,
        // hence the i + 1 below.
        for (int i = 0; i < kParityChecks[h][0]; ++i) {
            const auto v = static_cast<std::size_t>(kParityChecks[h][i + 1]);
            // A position lists each of its checks only once, so exactly one k matches. Example:
            // check 24's first member is position 0, whose checks are {0, 24, 68}, so
            // kMemberSlot[24][0] = 1.
            for (std::size_t k = 0; k < kChecksPerPosition; ++k) {
                if (kPositionChecks[v][k] == static_cast<std::int32_t>(h))
                    slots[h][i] = static_cast<std::int32_t>(k);
            }
        }
    }
    return slots;
}

// This is the inverse of make_member_slots: if h = kPositionChecks[v][k] and kCheckSlot[v][k] = i,
// then kMemberSlot[h][i] = k.
constexpr std::array<PositionChecks, kCodewordBitCount> make_check_slots()
{
    std::array<PositionChecks, kCodewordBitCount> slots{};
    for (std::size_t v = 0; v < kCodewordBitCount; ++v) {
        for (std::size_t k = 0; k < kChecksPerPosition; ++k) {
            const auto& check = kParityChecks[static_cast<std::size_t>(kPositionChecks[v][k])];
            // Only the real members are scanned; a 0 in a padding slot could otherwise match
            // position 0.
            for (int i = 0; i < check[0]; ++i) {
                // Example: position 146's third check is check 23, with members {18, 46, 77, 103,
                // 134, 146}, so kCheckSlot[146][2] = 5.
                if (check[static_cast<std::size_t>(i) + 1] == static_cast<std::int32_t>(v))
                    slots[v][k] = i;
            }
        }
    }
    return slots;
}

// Both slot tables are computed when the program is compiled, from kParityChecks and
// kPositionChecks.
inline constexpr auto kMemberSlot = make_member_slots();
inline constexpr auto kCheckSlot = make_check_slots();

} // namespace detail
} // namespace veloxcore::decoder
