// The codes of the message codec: Huffman text, checksums, callsign, grid,
// command and number codes, bit lists and base-41 text, carried over to Qt
// types from the protocol core's.

#include "codec/Varicode.h"

#include "codec/CoreText.h"

#include "core/callsign_codes.h"
#include "core/command_codes.h"
#include "core/huffman.h"
#include "core/varicode_packing.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace core = veloxcore::protocol::varicode;
using veloxcore::protocol::Dialect;

namespace Varicode {

namespace {

// The table is rebuilt from the QMap on every huffEncode or huffDecode call, with each key and
// code converted to bytes.
core::HuffTable coreTable(const QMap<QString, QString>& table)
{
    core::HuffTable converted;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        converted.emplace(CoreText::bytes(it.key()), CoreText::bytes(it.value()));
    return converted;
}

} // namespace

QList<QPair<int, QList<bool>>> huffEncode(const QMap<QString, QString>& table, const QString& text)
{
    QList<QPair<int, QList<bool>>> pieces;
    // Each piece keeps the core's count of characters next to the bits that code them.
    for (const auto& [characters, bits] :
         core::huff_encode(coreTable(table), CoreText::bytes(text)))
        pieces.append({characters, CoreText::bits(bits)});
    return pieces;
}

QString huffDecode(const QMap<QString, QString>& table, const QList<bool>& bits)
{
    return CoreText::text(
        core::huff_decode(coreTable(table), CoreText::bits(bits), Dialect::Codec));
}

QSet<QString> huffValidChars(const QMap<QString, QString>& table)
{
    // The valid characters are exactly the table's keys, taken as they stand.
    const QList<QString> keys = table.keys();
    return QSet<QString>(keys.cbegin(), keys.cend());
}

const QMap<QString, QString>& defaultHuffTable()
{
    return hufftable;
}

QString checksum16(const QString& text)
{
    // The text reaches the core as UTF-8 through toStdString, not through CoreText. checksum32
    // does the same.
    return QString::fromStdString(core::checksum16(text.toStdString()));
}

bool checksum16Valid(const QString& checksum, const QString& text)
{
    // Validity means recomputing the checksum and comparing it exactly, so case and length must
    // match too.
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
    // The reserved-name lookup runs on the whole trimmed, upper-cased text, before any "/P" suffix
    // is cut off.
    auto reserved = basecalls.constFind(text);
    if (reserved != basecalls.cend())
        return reserved.value();
    if (text.endsWith(QLatin1String("/P"))) {
        text.chop(2);
        // portable is only ever set to true, never cleared, so the caller must start it at false.
        if (portable)
            *portable = true;
    }
    // What is left must fit the six callsign positions; a second "/P" or a
    // reserved name before the suffix is no callsign.
    const bool positions = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u' ';
    });
    if (!positions)
        return 0;
    // The suffix has already been handled, so the core's own portable output is not needed.
    return core::pack_callsign(CoreText::bytes(text), nullptr);
}

QString unpackCallsign(quint32 code, bool portable)
{
    // Codes of 2^28 (268,435,456) and above are refused with an empty text.
    if (code >= (1u << 28))
        return {};
    return CoreText::text(core::unpack_callsign(code, portable));
}

quint32 packAlphaNumeric22(const QString& text, bool flag)
{
    return core::pack_alphanumeric22(CoreText::bytes(text), flag, nullptr, Dialect::Codec);
}

QString unpackAlphaNumeric22(quint32 value, bool* flag)
{
    return CoreText::text(core::unpack_alphanumeric22(value, flag, Dialect::Codec));
}

quint64 packAlphaNumeric50(const QString& text)
{
    // The codec leaves out every character that the code has no place for.
    std::string kept;
    // Bytes missing from the core's code alphabet are dropped, not replaced, so the remaining
    // characters close up.
    for (const char c : CoreText::bytes(text)) {
        if (std::string_view(core::kCodeAlphabet).find(c) != std::string_view::npos)
            kept.push_back(c);
    }
    return core::pack_alphanumeric50(kept);
}

QString unpackAlphaNumeric50(quint64 value)
{
    return CoreText::text(core::unpack_alphanumeric50(value));
}

quint16 packGrid(const QString& grid)
{
    // For example, " fn42ab" becomes "FN42": trimmed, cut to four characters and upper-cased.
    return core::pack_grid(CoreText::bytes(grid.trimmed().left(4).toUpper()));
}

QString unpackGrid(quint16 code)
{
    return CoreText::text(core::unpack_grid(code));
}

QPair<float, float> grid2deg(const QString& grid)
{
    // Six characters and more: the subsquare is taken from the last two.
    const QString locator = grid.length() >= 6 ? grid.left(4) + grid.right(2) : grid;
    const auto [longitude, latitude] = core::grid2deg(CoreText::bytes(locator));
    return {longitude, latitude};
}

QString deg2grid(float dlong, float dlat)
{
    return CoreText::text(core::deg2grid(dlong, dlat));
}

quint8 packNum(const QString& num, bool* ok)
{
    bool parsed = false;
    // ok reports whether the text read as an integer. An empty text returns 0 with ok false.
    const int value = num.toInt(&parsed);
    if (ok)
        *ok = parsed;
    if (num.isEmpty())
        return 0;
    // A number that does not read counts as 0.
    return core::detail::pack_num_qtstyle(std::to_string(parsed ? value : 0), nullptr);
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
    return CoreText::bits(core::int_to_bits(value, expected));
}

quint64 bitsToInt(QList<bool> bits)
{
    return core::bits_to_int(CoreText::bits(bits));
}

quint64 bitsToInt(QList<bool>::const_iterator start, int count)
{
    // start + count must stay within the list. A count below 1 gives 0 without reading any bits.
    if (count < 1)
        return 0;
    return bitsToInt(QList<bool>(start, start + count));
}

QList<bool> bitsListToBits(QList<QList<bool>>& lists)
{
    std::vector<std::vector<bool>> vectors;
    for (const QList<bool>& bits : lists)
        vectors.push_back(CoreText::bits(bits));
    return CoreText::bits(core::bits_list_to_bits(vectors));
}

QList<bool> bytesToBits(char* bytes, int count)
{
    // A negative count gives an empty list.
    if (count < 0)
        return {};
    return CoreText::bits(core::bytes_to_bits(reinterpret_cast<const std::uint8_t*>(bytes), count));
}

QList<bool> strToBits(const QString& text)
{
    return CoreText::bits(core::str_to_bits(CoreText::bytes(text)));
}

QString bitsToStr(const QList<bool>& bits)
{
    return CoreText::text(core::bits_to_str(CoreText::bits(bits)));
}

QString pack5bits(quint8 v)
{
    return CoreText::text(core::pack5bits(v));
}

quint8 unpack5bits(const QString& text)
{
    // Only the first character is read. unpack6bits and unpack16bits (three characters) likewise
    // read only the leading characters of the text.
    return core::unpack5bits(CoreText::bytes(text.left(1)));
}

QString pack6bits(quint8 v)
{
    // The value is reduced modulo 41, so 45 packs like 4.
    return CoreText::text(core::pack6bits(v % 41));
}

quint8 unpack6bits(const QString& text)
{
    return core::unpack6bits(CoreText::bytes(text.left(1)));
}

QString pack16bits(quint16 v)
{
    return CoreText::text(core::pack16bits(v));
}

quint16 unpack16bits(const QString& text)
{
    return core::unpack16bits(CoreText::bytes(text.left(3)));
}

QString pack32bits(quint32 v)
{
    return CoreText::text(core::pack32bits(v));
}

quint32 unpack32bits(const QString& text)
{
    // The high 16 bits come from the first three characters and the low 16 bits from the last
    // three. In a longer text, the middle characters are ignored.
    return (quint32(unpack16bits(text.left(3))) << 16) | unpack16bits(text.right(3));
}

QString pack64bits(quint64 v)
{
    return CoreText::text(core::pack64bits(v));
}

quint64 unpack64bits(const QString& text)
{
    // For a 12-character frame, the first six characters give the high 32 bits and the last six
    // give the low 32 bits.
    return (quint64(unpack32bits(text.left(6))) << 32) | unpack32bits(text.right(6));
}

QString pack72bits(quint64 value, quint8 rem)
{
    return CoreText::text(core::pack72bits(value, rem));
}

quint64 unpack72bits(const QString& text, quint8* rem)
{
    // Only the first 12 characters are passed to the core.
    return core::unpack72bits(CoreText::bytes(text.left(12)), rem);
}

QString formatSNR(int snr)
{
    return CoreText::text(core::detail::format_snr(snr));
}

QString formatReportSNR(int snr)
{
    return CoreText::text(core::detail::format_snr_report(snr));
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
