#pragma once

// Text between the codec's Qt strings and the protocol core's byte strings. The core reads
// every byte as a Latin-1 character, the character set of the dictionary.

#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace CoreText {

// Text on its way to the air: every character in capitals (its one-character case mapping),
// as its Latin-1 byte, or "?" where Latin-1 has none. One byte per character, so a count
// the core reports in bytes maps back onto the caller's text.
class Outgoing
{
public:
    explicit Outgoing(const QString& text);

    const std::string& bytes() const { return bytes_; }
    // The number of the text's UTF-16 units that its first `count` bytes stand for.
    int units(int count) const;

private:
    std::string bytes_;
    std::vector<int> units_; // units_[i]: UTF-16 units before byte i; one more at the end
};

// A text to look up or classify as it is: one Latin-1 byte per UTF-16 unit, DEL (which no
// alphabet, table or dictionary entry holds) for a unit beyond Latin-1.
std::string bytes(const QString& text);

// Bytes from the core, read as Latin-1.
QString text(const std::string& bytes);
QStringList texts(const std::vector<std::string>& parts);

std::vector<bool> bits(const QList<bool>& bits);
QList<bool> bits(const std::vector<bool>& bits);

} // namespace CoreText
