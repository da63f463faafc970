// The codes of the message codec: Huffman text, checksums, callsign, grid,
// command and number codes, bit lists and base-41 text. The pure codes are the
// protocol core's; these carry them over to Qt types with the codec's own
// behaviour where it differs.

#include "codec/Varicode.h"

#include "core/callsign_codes.h"
#include "core/command_codes.h"
#include "core/varicode_packing.h"

#include <QRegularExpression>

#include <algorithm>

namespace core = veloxcore::protocol::varicode;

namespace Varicode {

// The Huffman code is the codec's own: its tables map texts (possibly of several
// characters, possibly EOT) to code words and it counts UTF-16 code units. With
// the default table its bits equal those of the core's Huffman code.

QList<QPair<int, QList<bool>>> huffEncode(const QMap<QString, QString>& table, const QString& text)
{
    QStringList keys = table.keys();
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        if (a.length() != b.length())
            return a.length() > b.length();
        return a > b;
    });

    QList<QPair<int, QList<bool>>> pieces;
    qsizetype position = 0;
    while (position < text.length()) {
        auto key = std::find_if(keys.cbegin(), keys.cend(), [&](const QString& k) {
            return !k.isEmpty() && QStringView(text).mid(position).startsWith(k);
        });
        if (key == keys.cend()) {
            ++position;
            continue;
        }
        pieces.append({static_cast<int>(key->length()), strToBits(table.value(*key))});
        position += key->length();
    }
    return pieces;
}

QString huffDecode(const QMap<QString, QString>& table, const QList<bool>& bits)
{
    QString remaining = bitsToStr(bits);
    QString text;
    while (!remaining.isEmpty()) {
        bool matched = false;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (it.value().isEmpty() || !remaining.startsWith(it.value()))
                continue;
            remaining.remove(0, it.value().length());
            if (it.key() == QString(QChar(EOT)))
                return text + u' ';
            text.append(it.key());
            matched = true;
        }
        if (!matched)
            break;
    }
    return text;
}

QSet<QString> huffValidChars(const QMap<QString, QString>& table)
{
    const QList<QString> keys = table.keys();
    return QSet<QString>(keys.cbegin(), keys.cend());
}

const QMap<QString, QString>& defaultHuffTable()
{
    return hufftable;
}

namespace {

// The bytes that the core reads from a text of one of the codec's alphabets. A
// character beyond ASCII becomes DEL, which no alphabet holds, so that it can
// never be read as another character.
std::string asciiBytes(const QString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    for (QChar c : text)
        bytes.push_back(c.unicode() < 0x80 ? char(c.unicode()) : '\x7f');
    return bytes;
}

std::vector<bool> toVector(const QList<bool>& bits)
{
    return std::vector<bool>(bits.cbegin(), bits.cend());
}

QList<bool> toList(const std::vector<bool>& bits)
{
    return QList<bool>(bits.cbegin(), bits.cend());
}

const QRegularExpression& nonAlphanumericRe()
{
    static const QRegularExpression re = compiledPattern(QStringLiteral("[^A-Z0-9 /@]"));
    return re;
}

const QRegularExpression& nonAlphanumeric22Re()
{
    static const QRegularExpression re = compiledPattern(QStringLiteral("[^A-Z0-9/ ]"));
    return re;
}

} // namespace

QString checksum16(const QString& text)
{
    return QString::fromStdString(core::checksum16(text.toStdString()));
}

bool checksum16Valid(const QString& checksum, const QString& text)
{
    return checksum16(text) == checksum;
}

QString checksum32(const QString& text)
{
    return QString::fromStdString(core::checksum32(text.toStdString()));
}

bool checksum32Valid(const QString& checksum, const QString& text)
{
    return checksum32(text) == checksum;
}

quint32 packCallsign(const QString& callsign, bool* portable)
{
    QString text = callsign.toUpper().trimmed();
    auto reserved = basecalls.constFind(text);
    if (reserved != basecalls.cend())
        return reserved.value();
    if (text.endsWith(QLatin1String("/P"))) {
        text.chop(2);
        if (portable)
            *portable = true;
    }
    // What is left must fit the six callsign positions; a second "/P" or a
    // reserved name before the suffix is no callsign.
    static const QRegularExpression positions = compiledPattern(QStringLiteral("^[0-9A-Z ]*$"));
    if (!positions.match(text).hasMatch())
        return 0;
    return core::pack_callsign(text.toStdString(), nullptr);
}

QString unpackCallsign(quint32 code, bool portable)
{
    if (code >= (1u << 28))
        return {};
    return QString::fromStdString(core::unpack_callsign(code, portable));
}

quint32 packAlphaNumeric22(const QString& text, bool flag)
{
    QString kept = text;
    kept.remove(nonAlphanumeric22Re());
    kept = kept.leftJustified(4, u' ', true);
    quint32 value = 0;
    for (QChar c : kept)
        value = value * 38 + alphanumeric.indexOf(c);
    return value * 2 + (flag ? 1 : 0);
}

QString unpackAlphaNumeric22(quint32 value, bool* flag)
{
    if (flag)
        *flag = value & 1;
    QString text;
    for (quint32 weight : {54872u, 1444u, 38u, 1u})
        text.append(alphanumeric.at((value / 2 / weight) % 38));
    return text;
}

quint64 packAlphaNumeric50(const QString& text)
{
    QString kept = text;
    kept.remove(nonAlphanumericRe());
    return core::pack_alphanumeric50(kept.toStdString());
}

QString unpackAlphaNumeric50(quint64 value)
{
    return QString::fromStdString(core::unpack_alphanumeric50(value));
}

quint16 packGrid(const QString& grid)
{
    return core::pack_grid(asciiBytes(grid.trimmed().left(4).toUpper()));
}

QString unpackGrid(quint16 code)
{
    return QString::fromStdString(core::unpack_grid(code));
}

QPair<float, float> grid2deg(const QString& grid)
{
    // Six characters and more: the subsquare is taken from the last two.
    const QString locator = grid.length() >= 6 ? grid.left(4) + grid.right(2) : grid;
    const auto [longitude, latitude] = core::grid2deg(asciiBytes(locator));
    return {longitude, latitude};
}

QString deg2grid(float dlong, float dlat)
{
    return QString::fromStdString(core::deg2grid(dlong, dlat));
}

quint8 packNum(const QString& num, bool* ok)
{
    bool parsed = false;
    const int value = num.toInt(&parsed);
    if (ok)
        *ok = parsed;
    if (num.isEmpty())
        return 0;
    return static_cast<quint8>(std::clamp(parsed ? value : 0, -30, 31) + 31);
}

quint8 packCmd(quint8 cmd, quint8 num, bool* packedNum)
{
    return core::pack_cmd(cmd, num, packedNum);
}

quint8 unpackCmd(quint8 value, quint8* num)
{
    return core::unpack_cmd(value, num);
}

QList<bool> intToBits(quint64 value, int expected)
{
    return toList(core::int_to_bits(value, expected));
}

quint64 bitsToInt(QList<bool> bits)
{
    return core::bits_to_int(toVector(bits));
}

quint64 bitsToInt(QList<bool>::const_iterator start, int count)
{
    if (count < 1)
        return 0;
    return bitsToInt(QList<bool>(start, start + count));
}

QList<bool> bitsListToBits(QList<QList<bool>>& lists)
{
    std::vector<std::vector<bool>> vectors;
    for (const QList<bool>& bits : lists)
        vectors.push_back(toVector(bits));
    return toList(core::bits_list_to_bits(vectors));
}

QList<bool> bytesToBits(char* bytes, int count)
{
    if (count < 0)
        return {};
    return toList(core::bytes_to_bits(reinterpret_cast<const std::uint8_t*>(bytes), count));
}

QList<bool> strToBits(const QString& text)
{
    return toList(core::str_to_bits(asciiBytes(text)));
}

QString bitsToStr(const QList<bool>& bits)
{
    return QString::fromStdString(core::bits_to_str(toVector(bits)));
}

QString pack5bits(quint8 v)
{
    return QString::fromStdString(core::pack5bits(v));
}

quint8 unpack5bits(const QString& text)
{
    return core::unpack5bits(asciiBytes(text.left(1)));
}

QString pack6bits(quint8 v)
{
    return QString::fromStdString(core::pack6bits(v % 41));
}

quint8 unpack6bits(const QString& text)
{
    return core::unpack6bits(asciiBytes(text.left(1)));
}

QString pack16bits(quint16 v)
{
    return QString::fromStdString(core::pack16bits(v));
}

quint16 unpack16bits(const QString& text)
{
    return core::unpack16bits(asciiBytes(text.left(3)));
}

QString pack32bits(quint32 v)
{
    return QString::fromStdString(core::pack32bits(v));
}

quint32 unpack32bits(const QString& text)
{
    return (quint32(unpack16bits(text.left(3))) << 16) | unpack16bits(text.right(3));
}

QString pack64bits(quint64 v)
{
    return QString::fromStdString(core::pack64bits(v));
}

quint64 unpack64bits(const QString& text)
{
    return (quint64(unpack32bits(text.left(6))) << 32) | unpack32bits(text.right(6));
}

QString pack72bits(quint64 value, quint8 rem)
{
    return QString::fromStdString(core::pack72bits(value, rem));
}

quint64 unpack72bits(const QString& text, quint8* rem)
{
    return core::unpack72bits(asciiBytes(text.left(12)), rem);
}

QString formatSNR(int snr)
{
    return QString::fromStdString(core::detail::format_snr(snr));
}

} // namespace Varicode

int mwattsToDbm(int mw)
{
    // Above the largest reference the codec answers 0 where the core answers 60.
    if (mw > Varicode::dbm2mw.last())
        return 0;
    return core::detail::mwatts_to_dbm(mw);
}

int dbmTomwatts(int dbm)
{
    return core::detail::dbm_to_mwatts(dbm);
}
