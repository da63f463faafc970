#include "Tessel.h"

#include <QCache>
#include <QMutex>
#include <QStringList>

#include <cstring>

namespace Tessel {

namespace {

constexpr unsigned int kBlankIndex = 67;

// Lookups repeat as the same text is re-framed at every keystroke, on the GUI
// thread and on frame-building threads at once: the cache is shared, locked,
// and keeps only the most recently used texts.
constexpr int kCacheCapacity = 8192;

class LookupCache
{
public:
    bool find(const QString& text, unsigned int* index)
    {
        QMutexLocker lock(&mutex_);
        const unsigned int* hit = cache_.object(text);
        if (hit)
            *index = *hit;
        return hit != nullptr;
    }

    void insert(const QString& text, unsigned int index)
    {
        QMutexLocker lock(&mutex_);
        cache_.insert(text, new unsigned int(index));
    }

private:
    QMutex mutex_;
    QCache<QString, unsigned int> cache_{kCacheCapacity};
};

LookupCache& lookupCache()
{
    static LookupCache cache;
    return cache;
}

// The leading run of the text that Latin-1 can carry: a character beyond it
// has no entry and must not be matched as something else.
QByteArray latin1Prefix(const QString& text)
{
    qsizetype n = 0;
    while (n < text.length() && text.at(n).unicode() <= 0xFF)
        ++n;
    return text.left(n).toLatin1();
}

const PrefixEntry* prefixRow(char first)
{
    for (const PrefixEntry& row : prefix) {
        if (row.text[0] == first)
            return &row;
    }
    return nullptr;
}

} // namespace

QList<bool> codeword(unsigned int index, bool separate, unsigned int bytesize,
                     unsigned int stoppers, unsigned int continuers)
{
    QList<bool> bits;
    if (bytesize == 0 || stoppers == 0 || continuers == 0)
        return bits;

    auto prepend = [&bits](unsigned int value, unsigned int width) {
        for (unsigned int i = 0; i < width; ++i)
            bits.prepend((value >> i) & 1);
    };

    prepend((index % stoppers) * 2 + (separate ? 1 : 0), bytesize + 1);
    for (unsigned int q = index / stoppers; q > 0; q /= continuers) {
        --q;
        prepend(stoppers + q % continuers, bytesize);
    }
    return bits;
}

QList<QPair<QList<bool>, int>> compress(const QString& text)
{
    QList<QPair<QList<bool>, int>> pieces;
    const QStringList parts = text.split(u' ');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        QStringView rest = parts.at(i);
        if (rest.isEmpty()) {
            if (!last)
                pieces.append({codeword(kBlankIndex, false), 1});
            continue;
        }
        while (!rest.isEmpty()) {
            bool found = false;
            unsigned int index = lookup(rest.toString(), &found);
            if (!found)
                return pieces;
            rest = rest.mid(map[index].length);
            const bool separate = !last && rest.isEmpty();
            pieces.append({codeword(index, separate), int(map[index].length) + (separate ? 1 : 0)});
        }
    }
    return pieces;
}

QString decompress(const QList<bool>& bits)
{
    QString text;
    unsigned long long value = 0; // the continuer digits read so far
    unsigned long long base = 0;  // first index of the codes with this many continuers
    unsigned long long span = 7;  // number of indices with this many continuers
    qsizetype i = 0;
    auto nibble = [&bits](qsizetype at) {
        return (bits.at(at) << 3) | (bits.at(at + 1) << 2) | (bits.at(at + 2) << 1) |
               bits.at(at + 3);
    };
    while (i + 4 <= bits.size()) {
        const int v = nibble(i);
        if (v >= 7) {
            value = value * 9 + (v - 7);
            base += span;
            span *= 9;
            i += 4;
            if (base >= size)
                break; // every further index lies beyond the dictionary
            continue;
        }
        const bool separate = i + 4 < bits.size() && bits.at(i + 4);
        i += 5;
        const unsigned long long index = base + 7 * value + v;
        if (index >= size)
            break;
        text.append(QString::fromLatin1(map[index].word));
        if (separate)
            text.append(u' ');
        value = 0;
        base = 0;
        span = 7;
    }
    return text;
}

unsigned int lookup(const QString& text, bool* found)
{
    unsigned int index = 0;
    if (lookupCache().find(text, &index)) {
        if (found)
            *found = true;
        return index;
    }
    bool hit = false;
    index = lookup(latin1Prefix(text).constData(), &hit);
    if (hit)
        lookupCache().insert(text, index);
    if (found)
        *found = hit;
    return index;
}

unsigned int lookup(const char* text, bool* found)
{
    if (found)
        *found = false;
    if (!text || !*text)
        return 0;
    const PrefixEntry* row = prefixRow(text[0]);
    if (!row)
        return 0;
    if (row->count == 1) {
        if (found)
            *found = true;
        return list[row->start].index;
    }
    const std::size_t length = std::strlen(text);
    for (std::uint32_t i = row->start; i < row->start + row->count; ++i) {
        const Entry& entry = list[i];
        const std::size_t entryLength = static_cast<std::size_t>(entry.length);
        if (entryLength <= length && std::memcmp(entry.word, text, entryLength) == 0) {
            if (found)
                *found = true;
            return entry.index;
        }
    }
    return 0;
}

bool exists(const QString& word, unsigned int* index)
{
    bool found = false;
    unsigned int match = lookup(word, &found);
    if (index)
        *index = match;
    return found && map[match].length == word.length();
}

} // namespace Tessel
