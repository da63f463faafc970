#pragma once

// The dictionary text code of data and fast-data frames. Free text is cut at
// blanks into words; each word is covered from the left by the longest entries
// of a fixed dictionary of 262,144 entries (the same list, in the same order,
// at every station), and each entry goes on the air as a variable-length code
// of its index: continuer nibbles 7 to 15, one stopper nibble 0 to 6 and one
// bit that says whether a blank follows. The code is the protocol core's; these
// functions carry it over to Qt types, reading the dictionary's bytes as Latin-1.

#include "core/tessel_dictionary.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

namespace Tessel {

// A dictionary entry: its NUL-terminated Latin-1 word, the word's length and its
// index. The entries are the core's: every station's codec and core read the
// one list.
using Entry = veloxcore::protocol::tessel::Entry;

constexpr std::uint32_t size = veloxcore::protocol::tessel::_Tessel_SIZE;

// The entries in index order: an entry's position is its code value.
inline constexpr const Entry (&map)[size] = veloxcore::protocol::tessel::_Tessel_MAP;

QList<bool> codeword(unsigned int index, bool separate, unsigned int bytesize = 4,
                     unsigned int stoppers = 7, unsigned int continuers = 9);

// One pair per dictionary entry used, in text order: the code bits and the
// number of the text's characters consumed. The text goes in capitals, and a
// character that the dictionary cannot carry goes as "?", so the counts always
// add up to the whole text and any leading run of them cuts it exactly.
QList<QPair<QList<bool>, int>> compress(const QString& text);

// The text of the valid leading codes of any bit list.
QString decompress(const QList<bool>& bits);

// The index of the longest entry that prefixes the text, as it is: a lower-case
// letter or a character beyond Latin-1 starts no entry.
unsigned int lookup(const QString& text, bool* found);
unsigned int lookup(const char* text, bool* found);

// True when the word itself is an entry; the index of its longest dictionary
// prefix is written in any case (0 when none).
bool exists(const QString& word, unsigned int* index);

} // namespace Tessel
