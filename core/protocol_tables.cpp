/*
 * Builds runtime lookups over the constant vocabulary arrays and answers searches in them. The
 * character map and the SNR command set are filled during static initialisation, and the reserved
 * callsign map is built on the first call to base_calls. The command and numbered-text searches
 * scan their arrays in order, so where texts or codes repeat, table order decides the answer.
 */
#include "core/protocol_tables.h"

#include <string>
#include <vector>

namespace veloxcore::protocol::varicode::tables {

const std::unordered_map<std::string, std::string> kHuffman = [] {
    std::unordered_map<std::string, std::string> table;
    // emplace leaves an existing key alone, so a character listed twice keeps its first code word.
    for (const auto& code : kHuffmanCodes)
        table.emplace(code.character, code.bits);
    return table;
}();

const std::unordered_set<std::int32_t> kSnrCommands(kSnrCommandCodes.begin(),
                                                    kSnrCommandCodes.end());

namespace {

constexpr std::uint32_t kFirstReservedCode = 262177561;

std::unordered_map<std::string, std::uint32_t> make_base_calls()
{
    // A name's code is kFirstReservedCode plus its place in this list: "<....>" gets
    // kFirstReservedCode and "@ALLCALL" one more. Inserting a name anywhere but at the end
    // renumbers every name after it.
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
    // A function-local static is built once, on the first call, even with concurrent callers.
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

std::optional<std::string_view> command_text(std::int32_t code, Dialect dialect)
{
    std::optional<std::string_view> text;
    for (const auto& command : kDirectedCommands) {
        if (command.code != code)
            continue;
        if (dialect == Dialect::Protocol)
            return command.text;
        // Outside the protocol dialect the smallest matching text wins: for code 0, " SNR?" beats
        // "?" because a blank sorts before a question mark.
        if (!text || command.text < *text)
            text = command.text;
    }
    return text;
}

// Every entry of kHeartbeatTypes reads "HB", so looking up "HB" there always yields 0.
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
