#include "VaricodeTables.h"

#include "core/callsign_codes.h"
#include "core/frame_bits.h"
#include "core/protocol_tables.h"
#include "core/varicode_packing.h"

#include <array>
#include <string_view>

// Definition order is construction order within this file: the composed
// expressions come after the patterns they are made of. The vocabularies are the
// core's constant tables, copied into the codec's containers; being constant data,
// they are complete before any of these is built.

namespace Varicode {

namespace {

namespace core = veloxcore::protocol::varicode;
namespace tables = core::tables;

QString fromCore(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

template <std::size_t N> QSet<int> toSet(const std::array<std::int32_t, N>& codes)
{
    return QSet<int>(codes.begin(), codes.end());
}

template <std::size_t N>
QMap<int, QString> numberedTexts(const std::array<tables::NumberedText, N>& types)
{
    QMap<int, QString> texts;
    for (const auto& type : types)
        texts.insert(type.number, fromCore(type.text));
    return texts;
}

} // namespace

const QString alphabet = fromCore(core::kNumberAlphabet);
// "/", "?" and "." follow the 64 frame characters.
const QString alphabet72 = fromCore(veloxcore::decoder::kFrameAlphabet) + "/?.";

const QString grid_pattern =
    QStringLiteral(R"((?<grid>[A-X]{2}[0-9]{2}(?:[A-X]{2}(?:[0-9]{2})?)*)+)");
const QString base_callsign_pattern = QStringLiteral(
    R"((?<callsign>\b(?<base>([0-9A-Z])?([0-9A-Z])([0-9])([A-Z])?([A-Z])?([A-Z])?)(?<portable>[/][P])?\b))");
const QString compound_callsign_pattern = QStringLiteral(
    R"((?<callsign>(?:[@]?|\b)(?<extended>[A-Z0-9\/@][A-Z0-9\/]{0,2}[\/]?[A-Z0-9\/]{0,3}[\/]?[A-Z0-9\/]{0,3})\b))");
const QString pack_callsign_pattern =
    QStringLiteral(R"(([0-9A-Z ])([0-9A-Z])([0-9])([A-Z ])([A-Z ])([A-Z ]))");

const QString alphanumeric = fromCore(core::kCodeAlphabet);

const QMap<QString, int> directed_cmds = [] {
    QMap<QString, int> commands;
    for (const auto& command : tables::kDirectedCommands)
        commands.insert(fromCore(command.text), command.code);
    return commands;
}();

const QSet<int> allowed_cmds = [] {
    QSet<int> codes;
    for (const auto& command : tables::kDirectedCommands)
        codes.insert(command.code);
    return codes;
}();
const QSet<int> autoreply_cmds = toSet(tables::kAutoreplyCommandCodes);
const QSet<int> buffered_cmds = toSet(tables::kBufferedCommandCodes);
const QSet<int> snr_cmds = toSet(tables::kSnrCommandCodes);

// Every buffered command has an entry, so " GRID" states its 0 explicitly.
const QMap<int, int> checksum_cmds = [] {
    const QSet<int> checksummed = toSet(tables::kChecksummedCommandCodes);
    QMap<int, int> widths;
    for (int code : tables::kBufferedCommandCodes)
        widths.insert(code, checksummed.contains(code) ? 16 : 0);
    return widths;
}();

const QString callsign_pattern = QStringLiteral(R"((?<callsign>[@]?[A-Z0-9/]+))");
const QString optional_cmd_pattern = QStringLiteral(
    R"((?<cmd>\s?(?:AGN[?]|QSL[?]|HW CPY[?]|MSG TO[:]|SNR[?]|INFO[?]|GRID[?]|STATUS[?]|QUERY MSGS[?]|HEARING[?]|(?:(?:STATUS|HEARING|QUERY CALL|QUERY MSGS|QUERY|CMD|MSG|NACK|ACK|73|YES|NO|HEARTBEAT SNR|SNR|QSL|RR|SK|FB|INFO|GRID|DIT DIT)(?=[ ]|$))|[?> ]))?)");
const QString optional_grid_pattern = QStringLiteral(R"((?<grid>\s?[A-R]{2}[0-9]{2})?)");
const QString optional_num_pattern =
    QStringLiteral(R"((?<num>(?<=SNR)\s?[-+]?(?:3[01]|[0-2]?[0-9]))?)");

QRegularExpression compiledPattern(const QString& pattern)
{
    QRegularExpression re(pattern);
    re.optimize();
    return re;
}

const QRegularExpression directed_re =
    compiledPattern("^" + callsign_pattern + optional_cmd_pattern + optional_num_pattern);
const QRegularExpression heartbeat_re = compiledPattern(QStringLiteral(
    R"(^\s*(?<callsign>[@](?:ALLCALL|HB)\s+)?(?<type>CQ CQ CQ|CQ DX|CQ QRP|CQ CONTEST|CQ FIELD|CQ FD|CQ CQ|CQ|HB|HEARTBEAT(?!\s+SNR))(?:\s(?<grid>[A-R]{2}[0-9]{2}))?\b)"));
const QRegularExpression compound_re =
    compiledPattern(QStringLiteral(R"(^\s*[`])") + callsign_pattern + "(?<extra>" +
                    optional_grid_pattern + optional_cmd_pattern + optional_num_pattern + ")");

const QMap<QString, QString> hufftable = [] {
    QMap<QString, QString> table;
    for (const auto& code : tables::kHuffmanCodes)
        table.insert(fromCore(code.character), fromCore(code.bits));
    return table;
}();

const QMap<QString, quint32> basecalls = [] {
    QMap<QString, quint32> calls;
    for (const auto& [name, code] : tables::base_calls())
        calls.insert(QString::fromStdString(name), code);
    return calls;
}();

const QMap<int, QString> cqs = numberedTexts(tables::kCqTypes);
const QMap<int, QString> hbs = numberedTexts(tables::kHeartbeatTypes);

const QMap<int, int> dbm2mw = [] {
    QMap<int, int> powers;
    for (const auto& reference : core::policy::kPowerReferences)
        powers.insert(reference.dbm, reference.milliwatts);
    return powers;
}();

QString commandText(int code)
{
    // The map iterates in ascending text order, so the first hit is the text a
    // reverse lookup must give where a code has several.
    for (auto it = directed_cmds.cbegin(); it != directed_cmds.cend(); ++it) {
        if (it.value() == code)
            return it.key();
    }
    return {};
}

} // namespace Varicode
