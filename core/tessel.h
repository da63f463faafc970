#pragma once

// The Tessel dictionary text code. Text is cut at blanks into words; each word is
// covered from the left by the longest dictionary entries, and each entry is sent as
// the codeword of its position: continuer nibbles (7 to 15, bijective base 9), one
// stopper nibble (0 to 6) and one bit that says whether a blank follows.
//
// Every function is safe to call from any thread.

#include "core/dialect.h"
#include "core/tessel_dictionary.h"

#include <string>
#include <utility>
#include <vector>

namespace veloxcore::protocol::tessel {

using Codeword = std::vector<bool>;

// One piece of compressed text: the codeword and the number of input bytes it covers.
using Piece = std::pair<Codeword, int>;

// The codeword of a dictionary position, with separate as its last bit: continuers of
// bytesize bits (s + a digit of index / s in bijective base c), then the stopper index % s
// on bytesize bits. The dictionary code is bytesize 4, s 7 and c 9; a zero gives no bits.
Codeword codeword(unsigned index, bool separate, unsigned bytesize = 4, unsigned s = 7,
                  unsigned c = 9);

// The text as the dictionary can send it: every byte that begins no entry (lower-case
// letters, control bytes other than the line feed, most of the Latin-1 upper half)
// becomes "?".
std::string sendable_text(const std::string& text);

// The pieces that code sendable_text(text), in text order. Every byte is carried and
// counted, so the counts of any leading run of pieces cut the text exactly behind them.
std::vector<Piece> compress(const std::string& text);

// The text of a codeword sequence. A malformed codeword (more than seven continuers,
// a continuer value that reaches the dictionary size, or a final codeword without its
// stopper) gives an empty text, and in the codec's dialect the text before it; a codeword
// beyond the dictionary ends the text there.
std::string decompress(const std::vector<bool>& bits, Dialect dialect = Dialect::Protocol);

// The position of the longest entry that is a prefix of text, or 0 when none is;
// found (if given) tells the two apart. A null or empty text finds nothing.
unsigned lookup(const char* text, bool* found);
unsigned lookup(const std::string& text, bool* found);

// True when the whole word is an entry. index (if given) receives lookup's result.
bool exists(const std::string& word, unsigned* index);

} // namespace veloxcore::protocol::tessel
