/*
 * Builds a binary tree from a code table to turn code bits back into text, while encoding instead
 * matches table keys against the text, longest first. Both directions take the table as an
 * argument, so they must be given the same table, and decoding rebuilds the tree on every call.
 */
#include "core/huffman.h"

#include "core/protocol_tables.h"

#include <algorithm>

namespace veloxcore::protocol::varicode {
namespace {

// The end-of-text key; only the codec's dialect treats it specially.
constexpr char kEndOfText[] = "\x04";

// Node 0 is the root; a child of -1 means no code word continues along that bit.
struct Node
{
    int child[2] = {-1, -1};
    const std::string* key = nullptr; // set on leaves
};

// Follows each code word from the root and adds nodes as needed, so code words that share a prefix
// share nodes; e.g. "10" and "11" share the node reached by "1".
std::vector<Node> build_tree(const HuffTable& table)
{
    std::vector<Node> nodes(1);
    for (const auto& [key, code] : table) {
        int node = 0;
        for (char c : code) {
            const int branch = c == '1' ? 1 : 0;
            if (nodes[node].child[branch] < 0) {
                nodes[node].child[branch] = static_cast<int>(nodes.size());
                nodes.emplace_back();
            }
            node = nodes[node].child[branch];
        }
        nodes[node].key = &key;
    }
    return nodes;
}

} // namespace

HuffTable default_huff_table()
{
    return tables::kHuffman;
}

std::vector<HuffPiece> huff_encode(const HuffTable& table, const std::string& text)
{
    std::vector<const HuffTable::value_type*> entries;
    entries.reserve(table.size());
    for (const auto& entry : table)
        entries.push_back(&entry);
    // Longest key first; the order among keys of equal length cannot change the result.
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
        if (a->first.size() != b->first.size())
            return a->first.size() > b->first.size();
        return a->first > b->first;
    });

    std::vector<HuffPiece> pieces;
    std::size_t position = 0;
    while (position < text.size()) {
        const auto match = std::find_if(entries.begin(), entries.end(), [&](const auto* entry) {
            return !entry->first.empty() &&
                   text.compare(position, entry->first.size(), entry->first) == 0;
        });
        // A byte that starts no key is dropped, so "a?b" with no code for '?' gives two pieces
        // covering one byte each.
        if (match == entries.end()) {
            ++position;
            continue;
        }
        std::vector<bool> bits;
        bits.reserve((*match)->second.size());
        for (char c : (*match)->second)
            bits.push_back(c == '1');
        pieces.emplace_back(static_cast<int>((*match)->first.size()), std::move(bits));
        position += (*match)->first.size();
    }
    return pieces;
}

std::string huff_decode(const HuffTable& table, const std::vector<bool>& bits, Dialect dialect)
{
    const std::vector<Node> nodes = build_tree(table);
    std::string text;
    int node = 0;
    for (bool bit : bits) {
        // A bit with no child means the bits follow no code word, and decoding ends there.
        node = nodes[node].child[bit ? 1 : 0];
        if (node < 0)
            break;
        const std::string* key = nodes[node].key;
        if (!key)
            continue;
        if (dialect == Dialect::Protocol) {
            text.push_back(key->empty() ? '\0' : key->front());
        } else if (*key == kEndOfText) {
            text.push_back(' ');
            break;
        } else {
            text += *key;
        }
        // After a whole code word, the next bit starts again at the root.
        node = 0;
    }
    return text;
}

std::unordered_set<std::string> huff_valid_chars(const HuffTable& table)
{
    std::unordered_set<std::string> keys;
    for (const auto& entry : table)
        keys.insert(entry.first);
    return keys;
}

} // namespace veloxcore::protocol::varicode
