/*
 * Converts text between Qt strings and the core's byte strings in two ways. Outgoing capitalises
 * each code point and folds it to one byte, treating a surrogate pair as one code point, and it
 * records where each byte began in the UTF-16 text. bytes() keeps the case and gives one byte per
 * UTF-16 unit. text(), texts() and both bits() overloads only copy data between container types.
 */
#include "CoreText.h"

#include <algorithm>

namespace CoreText {

Outgoing::Outgoing(const QString& text)
{
    bytes_.reserve(text.size());
    units_.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        units_.push_back(static_cast<int>(i));
        char32_t character = text.at(i).unicode();
        // A surrogate pair yields one byte, so units_ keeps one entry per byte. For "a😀b", bytes_
        // is "A?B" and units_ is 0, 1, 3, 4.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const char32_t upper = QChar::toUpper(character);
        bytes_.push_back(upper <= 0xFF ? static_cast<char>(upper) : '?');
    }
    units_.push_back(static_cast<int>(text.size()));
}

int Outgoing::units(int count) const
{
    if (count <= 0)
        return 0;
    // Counts beyond the byte count are clamped to the whole text. For "a😀b", units(2) is 3 and
    // units(9) is 4.
    return units_[std::min(static_cast<std::size_t>(count), bytes_.size())];
}

std::string bytes(const QString& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.push_back(c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : '\x7f');
    return bytes;
}

QString text(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QStringList texts(const std::vector<std::string>& parts)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(parts.size()));
    for (const std::string& part : parts)
        list.append(text(part));
    return list;
}

std::vector<bool> bits(const QList<bool>& bits)
{
    return std::vector<bool>(bits.cbegin(), bits.cend());
}

QList<bool> bits(const std::vector<bool>& bits)
{
    return QList<bool>(bits.cbegin(), bits.cend());
}

} // namespace CoreText
