// Build-time tool: turns the committed Tessel word list into the C++ definition of
// the dictionary table, so the program carries the list as constant data.
//
//   embed_tessel_dictionary <tessel_dictionary.txt> <output.cpp>
//
// The list holds one entry per line in position order. Bytes 0x21 to 0x7E stand for
// themselves except the backslash, written "\\"; any other byte is written "\xHH".
// A malformed line stops the build with its line number.

#include "generated_source.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <string>

namespace {

std::optional<int> hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return std::nullopt;
}

// The entry's bytes, or nothing when the line is not a well-formed entry.
std::optional<std::string> unescape(const std::string& line)
{
    std::string bytes;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0x21 || c > 0x7E)
            return std::nullopt;
        if (c != '\\') {
            bytes.push_back(static_cast<char>(c));
        } else if (i + 1 < line.size() && line[i + 1] == '\\') {
            bytes.push_back('\\');
            i += 1;
        } else if (i + 3 < line.size() && line[i + 1] == 'x') {
            const auto high = hex_digit(line[i + 2]);
            const auto low = hex_digit(line[i + 3]);
            if (!high || !low)
                return std::nullopt;
            bytes.push_back(static_cast<char>(*high * 16 + *low));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    if (bytes.empty() || bytes.find('\0') != std::string::npos)
        return std::nullopt;
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <word list> <output.cpp>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }

    std::string table;
    std::string line;
    unsigned long position = 0;
    while (std::getline(in, line)) {
        const auto bytes = unescape(line);
        if (!bytes) {
            std::cerr << argv[1] << ":" << position + 1 << ": malformed entry\n";
            return 1;
        }
        table += "    {" + generated_source::literal(*bytes) + ", " +
                 std::to_string(bytes->size()) + ", " + std::to_string(position) + "},\n";
        ++position;
    }

    const std::string source = "// Generated from " + std::string(argv[1]) +
                               " by embed_tessel_dictionary: do not edit.\n"
                               "#include \"core/tessel_dictionary.h\"\n\n"
                               "namespace veloxcore::protocol::tessel {\n\n"
                               "static_assert(_Tessel_SIZE == " +
                               std::to_string(position) +
                               "u, \"the word list must hold one entry per codeword number\");\n\n"
                               "const Entry _Tessel_MAP[_Tessel_SIZE] = {\n" +
                               table +
                               "};\n\n"
                               "} // namespace veloxcore::protocol::tessel\n";
    return generated_source::write(argv[2], source) ? 0 : 1;
}
