#include "core/protocol_tables.h"

#include <string>
#include <vector>

namespace veloxcore::protocol::varicode::tables {

const std::unordered_map<std::string, std::string> kHuffman{
    {" ", "01"},       {"E", "100"},      {"T", "1101"},     {"A", "0011"},     {"O", "11111"},
    {"I", "11100"},    {"N", "10111"},    {"S", "10100"},    {"H", "00011"},    {"R", "00000"},
    {"D", "111011"},   {"L", "110011"},   {"C", "110001"},   {"U", "101101"},   {"M", "101011"},
    {"W", "001011"},   {"F", "001001"},   {"G", "000101"},   {"Y", "000011"},   {"P", "1111011"},
    {"B", "1111001"},  {".", "1110100"},  {"V", "1100101"},  {"K", "1100100"},  {"-", "1100001"},
    {"+", "1100000"},  {"?", "1011001"},  {"!", "1011000"},  {"\"", "1010101"}, {"X", "1010100"},
    {"0", "0010101"},  {"J", "0010100"},  {"1", "0010001"},  {"Q", "0010000"},  {"2", "0001001"},
    {"Z", "0001000"},  {"3", "0000101"},  {"5", "0000100"},  {"4", "11110101"}, {"9", "11110100"},
    {"8", "11110001"}, {"6", "11110000"}, {"7", "11101011"}, {"/", "11101010"},
};

const std::unordered_set<std::int32_t> kSnrCommands{25, 29};

namespace {

constexpr std::uint32_t kFirstReservedCode = 262177561;

std::unordered_map<std::string, std::uint32_t> make_base_calls()
{
    std::vector<std::string> names{"<....>",    "@ALLCALL",  "@ZUVIZEVO", "@DX/NA", "@DX/SA",
                                   "@DX/EU",    "@DX/AS",    "@DX/AF",    "@DX/OC", "@DX/AN",
                                   "@REGION/1", "@REGION/2", "@REGION/3"};
    for (char digit = '0'; digit <= '9'; ++digit)
        names.push_back(std::string("@GROUP/") + digit);
    names.insert(names.end(), {"@COMMAND", "@CONTROL", "@NET", "@NTS"});
    for (char digit = '0'; digit <= '4'; ++digit)
        names.push_back(std::string("@RESERVE/") + digit);
    names.insert(names.end(), {"@APRSIS", "@RAGCHEW", "@VELOX",    "@EMCOMM",  "@ARES",     "@MARS",
                               "@AMRRON", "@RACES",   "@RAYNET",   "@RADAR",   "@SKYWARN",  "@CQ",
                               "@HB",     "@QSO",     "@QSOPARTY", "@CONTEST", "@FIELDDAY", "@SOTA",
                               "@IOTA",   "@POTA",    "@QRP",      "@QRO"});

    std::unordered_map<std::string, std::uint32_t> calls;
    for (std::size_t position = 0; position < names.size(); ++position)
        calls.emplace(names[position], kFirstReservedCode + static_cast<std::uint32_t>(position));
    return calls;
}

} // namespace

const std::unordered_map<std::string, std::uint32_t>& base_calls()
{
    static const std::unordered_map<std::string, std::uint32_t> calls = make_base_calls();
    return calls;
}

std::optional<std::int32_t> command_code(std::string_view text)
{
    for (const auto& command : kDirectedCommands) {
        if (command.text == text)
            return command.code;
    }
    return std::nullopt;
}

std::optional<std::string_view> command_text(std::int32_t code)
{
    for (const auto& command : kDirectedCommands) {
        if (command.code == code)
            return command.text;
    }
    return std::nullopt;
}

std::optional<std::int32_t> numbered_text_number(const std::array<NumberedText, 8>& types,
                                                 std::string_view text)
{
    for (const auto& type : types) {
        if (type.text == text)
            return type.number;
    }
    return std::nullopt;
}

} // namespace veloxcore::protocol::varicode::tables
