/*
 * Fills the codec's Qt copies of the core protocol tables during static initialisation. Each
 * global is built once from a core constant array, either by a small converter or by an
 * immediately invoked lambda, and is only read afterwards. Every text passes through fromCore, so
 * the tables hold byte-for-byte Latin-1 copies of the core's strings.
 */
#include "VaricodeTables.h"

#include "core/callsign_codes.h"
#include "core/frame_bits.h"
#include "core/protocol_tables.h"
#include "core/varicode_packing.h"

#include <array>
#include <string_view>

// The vocabularies are the core's constant tables, copied into the codec's
// containers; being constant data, they are complete before any of these is built.

namespace Varicode {

namespace {

namespace core = veloxcore::protocol::varicode;
namespace tables = core::tables;

QString fromCore(std::string_view text)
{
    // Each byte becomes one character, and the length is passed explicitly, so the view need not
    // end in a NUL.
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
    // QMap::insert replaces an existing entry, so a number listed twice keeps its last text.
    for (const auto& type : types)
        texts.insert(type.number, fromCore(type.text));
    return texts;
}

} // namespace

const QString alphabet = fromCore(core::kNumberAlphabet);
// "/", "?" and "." follow the 64 frame characters.
const QString alphabet72 = fromCore(veloxcore::decoder::kFrameAlphabet) + "/?.";

const QString alphanumeric = fromCore(core::kCodeAlphabet);

const QMap<QString, int> directed_cmds = [] {
    QMap<QString, int> commands;
    // A text listed twice keeps its later code, while several texts may share one code.
    for (const auto& command : tables::kDirectedCommands)
        commands.insert(fromCore(command.text), command.code);
    return commands;
}();

const QSet<int> allowed_cmds = [] {
    QSet<int> codes;
    // Takes the code of every entry, whatever its text, so any entry with code -1 adds -1 to the
    // set.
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
    // Only buffered codes get an entry here: 16 bits when the code is also checksummed, otherwise
    // 0.
    for (int code : tables::kBufferedCommandCodes)
        widths.insert(code, checksummed.contains(code) ? 16 : 0);
    return widths;
}();

const QMap<QString, QString> hufftable = [] {
    QMap<QString, QString> table;
    for (const auto& code : tables::kHuffmanCodes)
        table.insert(fromCore(code.character), fromCore(code.bits));
    return table;
}();

const QMap<QString, quint32> basecalls = [] {
    QMap<QString, quint32> calls;
    // Names arrive as std::string and are converted as UTF-8, unlike the Latin-1 texts elsewhere
    // in these tables.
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
    const auto text = tables::command_text(code, veloxcore::protocol::Dialect::Codec);
    // An empty optional gives a null QString, which isNull() tells apart from an empty text.
    return text ? fromCore(*text) : QString();
}

} // namespace Varicode
