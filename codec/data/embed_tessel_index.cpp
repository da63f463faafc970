// Build-time tool: writes the codec's lookup tables over the Tessel dictionary, so
// that lookups scan one group of entries instead of searching the whole list.
//
//   embed_tessel_index <output.cpp>
//
// Tessel::list holds the dictionary's entries in descending byte order (a word
// before its own prefixes); Tessel::prefix has one row per distinct first byte
// with the row's first position in the list and its number of entries.

#include "core/data/generated_source.h"
#include "core/tessel_dictionary.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using veloxcore::protocol::tessel::_Tessel_MAP;
using veloxcore::protocol::tessel::_Tessel_SIZE;
using veloxcore::protocol::tessel::entry_text;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <output.cpp>\n";
        return 2;
    }

    std::vector<std::uint32_t> order(_Tessel_SIZE);
    for (std::uint32_t i = 0; i < _Tessel_SIZE; ++i)
        order[i] = i;
    // string_view compares bytes as unsigned values; equal texts keep index order.
    std::stable_sort(order.begin(), order.end(), [](std::uint32_t a, std::uint32_t b) {
        return entry_text(_Tessel_MAP[a]) > entry_text(_Tessel_MAP[b]);
    });

    std::map<unsigned char, std::pair<std::uint32_t, std::uint32_t>> groups; // start, count
    std::string list;
    for (std::uint32_t position = 0; position < _Tessel_SIZE; ++position) {
        const auto& entry = _Tessel_MAP[order[position]];
        const std::string_view text = entry_text(entry);
        auto [group, added] =
            groups.try_emplace(static_cast<unsigned char>(text.front()), position, 0);
        ++group->second.second;
        list += "    {" + generated_source::literal(text) + ", " + std::to_string(text.size()) +
                ", " + std::to_string(entry.index) + "},\n";
    }

    std::string prefix;
    for (const auto& [first, group] : groups) {
        prefix += "    {" + generated_source::literal(std::string(1, static_cast<char>(first))) +
                  ", " + std::to_string(group.second) + ", " + std::to_string(group.first) + "},\n";
    }

    const std::string source =
        "// Generated from the Tessel dictionary by embed_tessel_index: do not edit.\n"
        "#include \"codec/Tessel.h\"\n\n"
        "namespace Tessel {\n\n"
        "static_assert(prefixSize == " +
        std::to_string(groups.size()) +
        "u, \"one prefix row per distinct first byte\");\n\n"
        "const Entry list[size] = {\n" +
        list +
        "};\n\n"
        "const PrefixEntry prefix[prefixSize] = {\n" +
        prefix +
        "};\n\n"
        "} // namespace Tessel\n";
    return generated_source::write(argv[1], source) ? 0 : 1;
}
