/*
 * Carries the core's Tessel dictionary code over to Qt types. Each function converts its arguments
 * to the core's bytes or bit vectors through CoreText, calls the core function of the same name
 * and converts the result back.
 */
#include "Tessel.h"

#include "codec/CoreText.h"

#include "core/tessel.h"

namespace core = veloxcore::protocol::tessel;

namespace Tessel {

QList<bool> codeword(unsigned int index, bool separate, unsigned int bytesize,
                     unsigned int stoppers, unsigned int continuers)
{
    return CoreText::bits(core::codeword(index, separate, bytesize, stoppers, continuers));
}

QList<QPair<QList<bool>, int>> compress(const QString& text)
{
    const CoreText::Outgoing outgoing(text);
    QList<QPair<QList<bool>, int>> pieces;
    int bytes = 0;
    // A running byte offset is kept so that each piece's character count is units() after the
    // piece minus units() before it. The counts then add up to units() of all the bytes consumed,
    // even where one character maps to a different number of bytes.
    for (const auto& [bits, consumed] : core::compress(outgoing.bytes())) {
        const int before = outgoing.units(bytes);
        bytes += consumed;
        pieces.append({CoreText::bits(bits), outgoing.units(bytes) - before});
    }
    return pieces;
}

QString decompress(const QList<bool>& bits)
{
    return CoreText::text(
        core::decompress(CoreText::bits(bits), veloxcore::protocol::Dialect::Codec));
}

unsigned int lookup(const QString& text, bool* found)
{
    return core::lookup(CoreText::bytes(text), found);
}

unsigned int lookup(const char* text, bool* found)
{
    return core::lookup(text, found);
}

bool exists(const QString& word, unsigned int* index)
{
    return core::exists(CoreText::bytes(word), index);
}

} // namespace Tessel
