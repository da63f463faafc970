// The message codec's text side: command and text helpers, the frame layouts
// and the building of frame sequences from typed lines, all over the protocol core.

#include "Varicode.h"

#include "codec/CoreText.h"
#include "codec/Tessel.h"
#include "codec/VaricodeLogging.h"

#include "core/callsign_tests.h"
#include "core/command_codes.h"
#include "core/data_frames.h"
#include "core/frame_layouts.h"
#include "core/protocol_tables.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

Q_LOGGING_CATEGORY(varicode_velox, "varicode.velox", QtWarningMsg)

namespace core = veloxcore::protocol::varicode;
using veloxcore::protocol::Dialect;

namespace Varicode {

namespace {

// Every packer reports its count through this helper, so a null n is always allowed.
void setCount(int* n, int value)
{
    if (n)
        *n = value;
}

} // namespace

QString frameTypeName(int type)
{
    switch (type) {
    case FrameHeartbeat:
        return QStringLiteral("FrameHeartbeat");
    case FrameCompound:
        return QStringLiteral("FrameCompound");
    case FrameCompoundDirected:
        return QStringLiteral("FrameCompoundDirected");
    case FrameDirected:
        return QStringLiteral("FrameDirected");
    case FrameData:
        return QStringLiteral("FrameData");
    case FrameDataCompressed:
        return QStringLiteral("FrameDataCompressed");
    default:
        return QStringLiteral("FrameUnknown");
    }
}

// ---- Command and text helpers ----

bool isCommandAllowed(const QString& cmd)
{
    // Each command test passes the command to the core as bytes. isCommandBuffered is the only one
    // that asks in the codec dialect.
    return core::is_command_allowed(CoreText::bytes(cmd));
}

bool isCommandAutoreply(const QString& cmd)
{
    return core::is_command_autoreply(CoreText::bytes(cmd));
}

bool isCommandBuffered(const QString& cmd)
{
    return core::is_command_buffered(CoreText::bytes(cmd), Dialect::Codec);
}

int isCommandChecksumed(const QString& cmd)
{
    return core::is_command_checksummed(CoreText::bytes(cmd));
}

bool isSNRCommand(const QString& cmd)
{
    return core::is_snr_command(CoreText::bytes(cmd));
}

QString cqString(int code)
{
    return cqs.value(code);
}

QString hbString(int code)
{
    return hbs.value(code);
}

bool startsWithCQ(QString text)
{
    // Every table string is tried as a prefix only. A text that merely begins with one counts,
    // whatever follows it.
    return std::any_of(cqs.cbegin(), cqs.cend(),
                       [&](const QString& cq) { return text.startsWith(cq); });
}

bool startsWithHB(QString text)
{
    return std::any_of(hbs.cbegin(), hbs.cend(),
                       [&](const QString& hb) { return text.startsWith(hb); });
}

QString lstrip(const QString& text)
{
    // QChar::isSpace is used, so Unicode blanks are stripped as well as ASCII ones. A text made
    // only of blanks comes back empty.
    qsizetype start = 0;
    while (start < text.length() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

QString rstrip(const QString& text)
{
    qsizetype end = text.length();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QString escape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.length());
    // Each UTF-16 unit of 128 or above becomes "\U" and four lower-case hex digits, so "é"
    // (U+00E9) becomes "\U00e9". A character outside the BMP is escaped as its two surrogate
    // units.
    for (QChar c : text) {
        if (c.unicode() < 128)
            escaped.append(c);
        else
            escaped.append(QStringLiteral("\\U%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
    }
    return escaped;
}

QString unescape(const QString& text)
{
    static const QRegularExpression re = [] {
        QRegularExpression compiled(QStringLiteral(R"((([uU][+]|\\[uU])[0-9a-fA-F]{4}))"));
        compiled.optimize();
        return compiled;
    }();
    QString result = text;
    qsizetype from = 0;
    for (;;) {
        QRegularExpressionMatch match = re.match(result, from);
        if (!match.hasMatch())
            break;
        qsizetype start = match.capturedStart();
        QChar c(static_cast<char16_t>(result.mid(start + 2, 4).toUShort(nullptr, 16)));
        result.replace(start, 6, c);
        from = start + 1;
    }
    return result;
}

bool isValidCallsign(const QString& text, bool* isCompound)
{
    return core::is_valid_callsign(CoreText::bytes(text), isCompound);
}

bool isCompoundCallsign(const QString& text)
{
    return core::is_compound_callsign(CoreText::bytes(text), Dialect::Codec);
}

QStringList parseCallsigns(const QString& text)
{
    return CoreText::texts(core::parse_callsigns(CoreText::bytes(text)));
}

QStringList parseGrids(const QString& text)
{
    return CoreText::texts(core::parse_grids(CoreText::bytes(text)));
}

QString extendedChars()
{
    // The characters that the dictionary holds as a word of their own and in no other
    // word: what the transmit editor admits beyond printable ASCII.
    static const QString chars = [] {
        // Entries are counted by their first byte, and a byte is kept when exactly one entry
        // starts with it. The result is built once, on the first call. Each byte is read as a
        // Latin-1 code point, so byte 0xE9 becomes U+00E9.
        std::array<std::uint32_t, 256> words{};
        for (const Tessel::Entry& entry : Tessel::map)
            ++words[static_cast<unsigned char>(entry.word[0])];
        QString text;
        for (std::size_t byte = 0; byte < words.size(); ++byte) {
            if (words[byte] == 1)
                text.append(QChar(static_cast<char16_t>(byte)));
        }
        return text;
    }();
    return chars;
}

bool isGroupAllowed(const QString& group)
{
    // The comparison is exact and case-sensitive against the two names.
    return group != QLatin1String("@APRSIS") && group != QLatin1String("@ZUVIZEVO");
}

SubmodeType intToSubmode(int submode)
{
    // This is the only function of the codec that throws. Callers must pass a value that isSubmode
    // accepts.
    if (!isSubmode(submode))
        throw std::invalid_argument(
            QStringLiteral("Unexpected VELOX submode %1").arg(submode).toStdString());
    return static_cast<SubmodeType>(submode);
}

// ---- Frame layouts ----

QString packCompoundFrame(const QString& callsign, quint8 type, quint16 num, quint8 bits3)
{
    return CoreText::text(core::pack_compound_frame(CoreText::bytes(callsign), type, num, bits3));
}

QStringList unpackCompoundFrame(const QString& text, quint8* type, quint16* num, quint8* bits3)
{
    return CoreText::texts(core::unpack_compound_frame(CoreText::bytes(text), type, num, bits3));
}

QString packHeartbeatMessage(const QString& text, const QString& callsign, int* n)
{
    // The core reports how many bytes it consumed, and units() turns that into characters of text
    // for n. n is written even when no frame comes back.
    const CoreText::Outgoing line(text);
    int consumed = 0;
    const std::string frame = core::pack_heartbeat_message(
        line.bytes(), CoreText::Outgoing(callsign).bytes(), &consumed, Dialect::Codec);
    setCount(n, line.units(consumed));
    return CoreText::text(frame);
}

QStringList unpackHeartbeatMessage(const QString& text, quint8* type, bool* isAlt, quint8* bits3)
{
    return CoreText::texts(
        core::unpack_heartbeat_message(CoreText::bytes(text), type, isAlt, bits3));
}

QString packCompoundMessage(const QString& text, int* n)
{
    const CoreText::Outgoing line(text);
    int consumed = 0;
    const std::string frame = core::pack_compound_message(line.bytes(), &consumed);
    setCount(n, line.units(consumed));
    return CoreText::text(frame);
}

QStringList unpackCompoundMessage(const QString& text, quint8* type, quint8* bits3)
{
    // The core's second out-parameter has no Qt counterpart here and is passed as null.
    return CoreText::texts(
        core::unpack_compound_message(CoreText::bytes(text), type, nullptr, bits3, Dialect::Codec));
}

QString packDirectedMessage(const QString& text, const QString& mycall, QString* to,
                            bool* isToCompound, QString* cmd, QString* num, int* n)
{
    const CoreText::Outgoing line(text);
    std::string receiver;
    std::string command;
    std::string number;
    int consumed = 0;
    const std::string frame =
        core::pack_directed_message(line.bytes(), CoreText::Outgoing(mycall).bytes(), &receiver,
                                    isToCompound, &command, &number, &consumed);
    // n is set before the empty check, so a failed pack still reports its count while to, cmd and
    // num keep their old values.
    setCount(n, line.units(consumed));
    if (frame.empty())
        return {};
    if (to)
        *to = CoreText::text(receiver);
    if (cmd)
        *cmd = CoreText::text(command);
    // num is written only when the core produced a number, so the caller's previous value survives
    // a command without one.
    if (num && !number.empty())
        *num = CoreText::text(number);
    return CoreText::text(frame);
}

QStringList unpackDirectedMessage(const QString& text, quint8* type)
{
    return CoreText::texts(
        core::unpack_directed_message(CoreText::bytes(text), type, Dialect::Codec));
}

QString packDataMessage(const QString& text, int* n)
{
    const CoreText::Outgoing line(text);
    int consumed = 0;
    const std::string frame = core::pack_data_message(line.bytes(), &consumed);
    setCount(n, line.units(consumed));
    return CoreText::text(frame);
}

QString unpackDataMessage(const QString& text)
{
    return CoreText::text(core::unpack_data_message(CoreText::bytes(text), Dialect::Codec));
}

QString packFastDataMessage(const QString& text, int* n)
{
    const CoreText::Outgoing line(text);
    int consumed = 0;
    const std::string frame = core::pack_fast_data_message(line.bytes(), &consumed);
    setCount(n, line.units(consumed));
    return CoreText::text(frame);
}

QString unpackFastDataMessage(const QString& text)
{
    return CoreText::text(core::unpack_fast_data_message(CoreText::bytes(text), Dialect::Codec));
}

// ---- Message building ----

FrameList buildMessageFrames(const QString& mycall, const QString& mygrid,
                             const QString& selectedCall, const QString& text, bool forceIdentify,
                             bool forceData, int submode, MessageInfo* info)
{
    core::MessageInfo directed;
    // The core is asked for the directed-frame details only when the caller gave info to receive
    // them.
    const core::MessageFrames built = core::build_message_frames(
        CoreText::Outgoing(mycall).bytes(), CoreText::Outgoing(mygrid).bytes(),
        CoreText::Outgoing(selectedCall).bytes(), CoreText::Outgoing(text).bytes(), forceIdentify,
        forceData, submode, info ? &directed : nullptr, Dialect::Codec);

    FrameList frames;
    frames.reserve(static_cast<qsizetype>(built.size()));
    for (const auto& [frame, bits] : built)
        frames.append({CoreText::text(frame), bits});
    // info is filled only when frames were built and the core named a receiver. Otherwise the
    // caller's info is left untouched.
    if (info && !frames.isEmpty() && !directed.to.empty())
        *info = {CoreText::text(directed.to), CoreText::text(directed.command),
                 CoreText::text(directed.number)};
    // Blank text yielding no frames is expected and is not logged.
    if (frames.isEmpty() && !text.trimmed().isEmpty())
        qCDebug(varicode_velox) << "no frames can carry" << text;
    return frames;
}

} // namespace Varicode
