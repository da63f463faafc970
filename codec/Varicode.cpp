// The message codec's text side: command and text helpers, the frame layouts
// and the building of frame sequences from typed lines.

#include "Varicode.h"

#include "codec/Tessel.h"
#include "codec/VaricodeLogging.h"

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(varicode_velox, "varicode.velox", QtWarningMsg)

namespace Varicode {

namespace {

int commandCode(const QString& cmd, bool* known)
{
    auto it = directed_cmds.constFind(cmd);
    *known = it != directed_cmds.cend();
    return *known ? it.value() : 0;
}

bool commandIn(const QString& cmd, const QSet<int>& set)
{
    bool known = false;
    int code = commandCode(cmd, &known);
    return known && set.contains(code);
}

bool wholeMatch(const QRegularExpression& re, const QString& text)
{
    QRegularExpressionMatch match = re.match(text);
    return match.hasMatch() && match.capturedStart() == 0 &&
           match.capturedLength() == text.length();
}

const QRegularExpression& letterDigitRe()
{
    static const QRegularExpression re = compiledPattern(QStringLiteral("[0-9][A-Z]|[A-Z][0-9]"));
    return re;
}

const QRegularExpression& baseCallsignRe()
{
    static const QRegularExpression re = compiledPattern(base_callsign_pattern);
    return re;
}

const QRegularExpression& compoundCallsignRe()
{
    static const QRegularExpression re = compiledPattern(compound_callsign_pattern);
    return re;
}

const QRegularExpression& anchoredCompoundCallsignRe()
{
    static const QRegularExpression re = compiledPattern("^" + compound_callsign_pattern);
    return re;
}

const QRegularExpression& gridRe()
{
    static const QRegularExpression re = compiledPattern(grid_pattern);
    return re;
}

bool isValidCompoundCallsign(QStringView text)
{
    if (text.isEmpty() || text.length() - text.count(u'/') >= 10)
        return false;
    if (text.contains(u'/'))
        return !basecalls.contains(text.left(text.indexOf(u'/')).toString());
    if (text.startsWith(u'@'))
        return true;
    return text.length() >= 3 && letterDigitRe().match(text).hasMatch();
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
    return commandIn(cmd, allowed_cmds);
}

bool isCommandAutoreply(const QString& cmd)
{
    return commandIn(cmd, autoreply_cmds);
}

bool isCommandBuffered(const QString& cmd)
{
    bool known = false;
    int code = commandCode(cmd, &known);
    return known && (cmd.contains(u' ') || buffered_cmds.contains(code));
}

int isCommandChecksumed(const QString& cmd)
{
    bool known = false;
    int code = commandCode(cmd, &known);
    return known ? checksum_cmds.value(code, 0) : 0;
}

bool isSNRCommand(const QString& cmd)
{
    return commandIn(cmd, snr_cmds);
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
    static const QRegularExpression re =
        compiledPattern(QStringLiteral(R"((([uU][+]|\\[uU])[0-9a-fA-F]{4}))"));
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
    auto setCompound = [&](bool compound) {
        if (isCompound)
            *isCompound = compound;
    };
    if (basecalls.contains(text)) {
        setCompound(false);
        return true;
    }
    if (wholeMatch(baseCallsignRe(), text)) {
        setCompound(false);
        return text.length() >= 3 && letterDigitRe().match(text).hasMatch();
    }
    QRegularExpressionMatch match = anchoredCompoundCallsignRe().match(text);
    if (match.hasMatch() && match.capturedLength() == text.length()) {
        bool valid = isValidCompoundCallsign(match.capturedView());
        setCompound(valid);
        return valid;
    }
    setCompound(false);
    return false;
}

bool isCompoundCallsign(const QString& text)
{
    if (basecalls.contains(text) && !text.startsWith(u'@'))
        return false;
    if (wholeMatch(baseCallsignRe(), text))
        return false;
    QRegularExpressionMatch match = anchoredCompoundCallsignRe().match(text);
    if (!match.hasMatch() || match.capturedLength() != text.length())
        return false;
    bool valid = isValidCompoundCallsign(match.capturedView());
    qCDebug(varicode_velox) << "is valid compound?" << match.captured() << valid;
    return valid;
}

QStringList parseCallsigns(const QString& text)
{
    QStringList calls;
    auto matches = compoundCallsignRe().globalMatch(text);
    while (matches.hasNext()) {
        QString callsign = matches.next().captured(QStringLiteral("callsign")).trimmed();
        if (isValidCallsign(callsign, nullptr) && !gridRe().match(callsign).hasMatch())
            calls.append(callsign);
    }
    return calls;
}

QStringList parseGrids(const QString& text)
{
    QStringList grids;
    auto matches = gridRe().globalMatch(text);
    while (matches.hasNext()) {
        QString grid = matches.next().captured(QStringLiteral("grid"));
        if (grid != QLatin1String("RR73"))
            grids.append(grid);
    }
    return grids;
}

QString extendedChars()
{
    static const QString chars = [] {
        QString text;
        for (const Tessel::PrefixEntry& row : Tessel::prefix) {
            if (row.count == 1)
                text.append(QChar(static_cast<uchar>(row.text[0])));
        }
        return text;
    }();
    return chars;
}

bool isGroupAllowed(const QString& group)
{
    return group != QLatin1String("@APRSIS") && group != QLatin1String("@ZUVIZEVO");
}

SubmodeType intToSubmode(int submode)
{
    switch (submode) {
    case Normal:
    case Fast:
    case Turbo:
    case Slow:
    case Ultra:
        return static_cast<SubmodeType>(submode);
    default:
        throw std::invalid_argument(
            QStringLiteral("Unexpected VELOX submode %1").arg(submode).toStdString());
    }
}

// ---- Frame layouts ----

namespace {

constexpr int kFrameChars = 12;
constexpr int kFrameBits = 72;
constexpr int kPayloadBits = 71; // a data payload keeps at least one bit for its padding

const QString kCompoundPlaceholder = QStringLiteral("<....>");

void setCount(int* n, int value)
{
    if (n)
        *n = value;
}

// The 72 payload bits of a frame text, or false when the text is not a frame:
// shorter than 12 characters, holding a blank, or holding a character outside
// the frame alphabet. Received text is untrusted.
bool frameBits(const QString& text, quint64* high, quint8* low)
{
    if (text.length() < kFrameChars || text.contains(u' '))
        return false;
    for (qsizetype i = 0; i < kFrameChars; ++i) {
        const qsizetype position = alphabet72.indexOf(text.at(i));
        if (position < 0 || position >= 64)
            return false;
    }
    *high = unpack72bits(text, low);
    return true;
}

QList<bool> frameBitList(const QString& text, bool* ok)
{
    quint64 high = 0;
    quint8 low = 0;
    *ok = frameBits(text, &high, &low);
    return *ok ? intToBits(high, 64) + intToBits(low, 8) : QList<bool>{};
}

// The padded frame of a data payload: one 0 bit, then 1 bits up to 72.
QString padDataFrame(QList<bool> bits)
{
    bits.append(false);
    while (bits.size() < kFrameBits)
        bits.append(true);
    return pack72bits(bitsToInt(bits.mid(0, 64)), static_cast<quint8>(bitsToInt(bits.mid(64, 8))));
}

// A data payload ends just before the last 0 bit of the frame.
QList<bool> dataPayload(const QList<bool>& bits, qsizetype from)
{
    const qsizetype lastZero = bits.lastIndexOf(false);
    if (lastZero < from)
        return bits.mid(from);
    return bits.mid(from, lastZero - from);
}

int numberField(const QString& num)
{
    if (num.isEmpty())
        return 0;
    bool ok = false;
    int value = num.toInt(&ok);
    return std::clamp(ok ? value : 0, -30, 31) + 31;
}

QString packHuffMessage(const QString& text, QList<bool> bits, int* n)
{
    const QSet<QString> valid = huffValidChars(hufftable);
    for (QChar c : text) {
        if (!valid.contains(QString(c).toUpper())) {
            setCount(n, 0);
            return {};
        }
    }
    int consumed = 0;
    for (const auto& piece : huffEncode(hufftable, text)) {
        if (bits.size() + piece.second.size() > kPayloadBits)
            break;
        bits += piece.second;
        consumed += piece.first;
    }
    qCDebug(varicode_velox) << "Huff bits" << bits.size() << "chars" << consumed;
    setCount(n, consumed);
    return padDataFrame(bits);
}

QString packCompressedMessage(const QString& text, QList<bool> bits, int* n)
{
    int consumed = 0;
    for (const auto& piece : Tessel::compress(text)) {
        if (bits.size() + piece.first.size() > kPayloadBits)
            break;
        bits += piece.first;
        consumed += piece.second;
    }
    qCDebug(varicode_velox) << "Compressed bits" << bits.size() << "chars" << consumed;
    setCount(n, consumed);
    return padDataFrame(bits);
}

} // namespace

QString packCompoundFrame(const QString& callsign, quint8 type, quint16 num, quint8 bits3)
{
    if (type == FrameDirected || type == FrameData)
        return {};
    const quint64 packed = packAlphaNumeric50(callsign);
    if (packed == 0)
        return {};
    const quint64 high = (quint64(type & 7) << 61) | (packed << 11) | (num >> 5);
    const quint8 low = static_cast<quint8>(((num & 31) << 3) | (bits3 & 7));
    return pack72bits(high, low);
}

QStringList unpackCompoundFrame(const QString& text, quint8* type, quint16* num, quint8* bits3)
{
    quint64 high = 0;
    quint8 low = 0;
    if (!frameBits(text, &high, &low))
        return {};
    const quint8 head = high >> 61;
    if (head == FrameDirected || head == FrameData)
        return {};
    if (type)
        *type = head;
    if (num)
        *num = static_cast<quint16>(((high & 0x7FF) << 5) | (low >> 3));
    if (bits3)
        *bits3 = low & 7;
    return {unpackAlphaNumeric50((high >> 11) & ((quint64(1) << 50) - 1)), QString()};
}

QString packHeartbeatMessage(const QString& text, const QString& callsign, int* n)
{
    setCount(n, 0);
    const QRegularExpressionMatch match = heartbeat_re.match(text);
    if (!match.hasMatch() || callsign.isEmpty())
        return {};

    const QString type = match.captured(QStringLiteral("type"));
    const QString grid = match.captured(QStringLiteral("grid"));
    const bool isCQ = type.startsWith(QLatin1String("CQ"));

    quint16 number = nmaxgrid;
    if (grid.length() == 4 && gridRe().match(grid).hasMatch())
        number = packGrid(grid);

    const QMap<int, QString>& texts = isCQ ? cqs : hbs;
    const quint8 code = static_cast<quint8>(texts.key(type, 0));
    if (isCQ)
        number |= 0x8000;

    const QString frame = packCompoundFrame(callsign, FrameHeartbeat, number, code);
    if (!frame.isEmpty())
        setCount(n, match.capturedLength());
    return frame;
}

QStringList unpackHeartbeatMessage(const QString& text, quint8* type, bool* isAlt, quint8* bits3)
{
    quint8 head = 0;
    quint16 number = 0;
    quint8 extra = 0;
    QStringList parts = unpackCompoundFrame(text, &head, &number, &extra);
    if (parts.isEmpty() || head != FrameHeartbeat)
        return {};
    parts.append(unpackGrid(number & 0x7FFF));
    if (isAlt)
        *isAlt = number & 0x8000;
    if (type)
        *type = FrameHeartbeat;
    if (bits3)
        *bits3 = extra;
    return parts;
}

QString packCompoundMessage(const QString& text, int* n)
{
    setCount(n, 0);
    qCDebug(varicode_velox) << "trying to pack compound message" << text;
    const QRegularExpressionMatch match = compound_re.match(text);
    if (!match.hasMatch()) {
        qCDebug(varicode_velox) << "no match for compound message" << text;
        return {};
    }
    qCDebug(varicode_velox) << match.capturedTexts();

    const QString callsign = match.captured(QStringLiteral("callsign"));
    const QString grid = match.captured(QStringLiteral("grid"));
    const QString cmd = match.captured(QStringLiteral("cmd"));
    const QString num = match.captured(QStringLiteral("num")).trimmed();
    if (callsign.isEmpty())
        return {};

    quint8 type = FrameCompound;
    quint16 number = grid.isEmpty() ? nmaxgrid : packGrid(grid);
    const bool isCommand = !cmd.isEmpty() && directed_cmds.contains(cmd) && isCommandAllowed(cmd);
    qCDebug(varicode_velox) << "try pack cmd" << cmd << directed_cmds.contains(cmd)
                            << isCommandAllowed(cmd);
    if (isCommand) {
        type = FrameCompoundDirected;
        const quint8 command = static_cast<quint8>(directed_cmds.value(cmd));
        number = nusergrid + packCmd(command, static_cast<quint8>(numberField(num)), nullptr);
    }

    const QString frame = packCompoundFrame(callsign, type, number, 0);
    if (!frame.isEmpty())
        setCount(n, match.capturedLength());
    return frame;
}

QStringList unpackCompoundMessage(const QString& text, quint8* type, quint8* bits3)
{
    quint8 head = 0;
    quint16 number = 0;
    quint8 extra = 0;
    QStringList parts = unpackCompoundFrame(text, &head, &number, &extra);
    if (parts.isEmpty() || (head != FrameCompound && head != FrameCompoundDirected))
        return {};

    if (number < nbasegrid) {
        parts.append(u' ' + unpackGrid(number));
    } else if (number >= nusergrid && number < nmaxgrid) {
        quint8 value = 0;
        const QString cmd = commandText(unpackCmd((number - nusergrid) & 0xFF, &value));
        parts.append(cmd);
        if (isSNRCommand(cmd))
            parts.append(formatSNR(value - 31));
    }
    if (type)
        *type = head;
    if (bits3)
        *bits3 = extra;
    return parts;
}

QString packDirectedMessage(const QString& text, const QString& mycall, QString* to,
                            bool* isToCompound, QString* cmd, QString* num, int* n)
{
    setCount(n, 0);
    const QRegularExpressionMatch match = directed_re.match(text);
    if (!match.hasMatch())
        return {};

    const QString from = isCompoundCallsign(mycall) ? kCompoundPlaceholder : mycall;
    QString receiver = match.captured(QStringLiteral("callsign"));
    QString command = match.captured(QStringLiteral("cmd"));
    const QString number = match.captured(QStringLiteral("num"));
    if (command.isEmpty())
        return {};

    bool receiverCompound = false;
    if (receiver == mycall || !isValidCallsign(receiver, &receiverCompound)) {
        qCDebug(varicode_velox) << "to" << receiver << "is not a valid callsign";
        return {};
    }
    if (to)
        *to = receiver;
    if (isToCompound)
        *isToCompound = receiverCompound;
    if (receiverCompound)
        receiver = kCompoundPlaceholder;
    qCDebug(varicode_velox) << "directed" << receiverCompound << receiver;

    if (!isCommandAllowed(command) && !isCommandAllowed(command.trimmed()))
        return {};

    const QString trimmedNumber = number.trimmed();
    const quint8 numberValue = static_cast<quint8>(numberField(trimmedNumber));
    bool isInteger = false;
    trimmedNumber.toInt(&isInteger);
    if (isInteger && num)
        *num = number;

    bool fromPortable = false;
    bool toPortable = false;
    const quint64 fromCode = packCallsign(from, &fromPortable);
    const quint64 toCode = packCallsign(receiver, &toPortable);
    if (fromCode == 0 || toCode == 0)
        return {};

    if (directed_cmds.contains(command.trimmed()))
        command = command.trimmed();
    if (cmd)
        *cmd = command;
    const quint64 code = directed_cmds.value(command) & 31;

    const quint64 high = (quint64(FrameDirected) << 61) | (fromCode << 33) | (toCode << 5) | code;
    const quint8 low = static_cast<quint8>((fromPortable << 7) | (toPortable << 6) | numberValue);
    setCount(n, match.capturedLength());
    return pack72bits(high, low);
}

QStringList unpackDirectedMessage(const QString& text, quint8* type)
{
    quint64 high = 0;
    quint8 low = 0;
    if (!frameBits(text, &high, &low) || (high >> 61) != FrameDirected)
        return {};

    const QString from = unpackCallsign((high >> 33) & 0xFFFFFFF, low & 0x80);
    const QString to = unpackCallsign((high >> 5) & 0xFFFFFFF, low & 0x40);
    const QString cmd = commandText(high & 31);
    QStringList parts = {from, to, cmd};
    const int number = low & 63;
    if (number != 0)
        parts.append(isSNRCommand(cmd) ? formatSNR(number - 31) : QString::number(number - 31));
    if (type)
        *type = FrameDirected;
    return parts;
}

QString packDataMessage(const QString& text, int* n)
{
    int huffCount = 0;
    int compressedCount = 0;
    const QString huffFrame = packHuffMessage(text, {true, false}, &huffCount);
    const QString compressedFrame = packCompressedMessage(text, {true, true}, &compressedCount);
    if (huffCount > compressedCount) {
        setCount(n, huffCount);
        return huffFrame;
    }
    setCount(n, compressedCount);
    return compressedFrame;
}

QString unpackDataMessage(const QString& text)
{
    bool ok = false;
    const QList<bool> bits = frameBitList(text, &ok);
    if (!ok || !bits.at(0))
        return {};
    const QList<bool> payload = dataPayload(bits, 2);
    if (bits.at(1))
        return Tessel::decompress(payload);
    return huffDecode(hufftable, payload);
}

QString packFastDataMessage(const QString& text, int* n)
{
    return packCompressedMessage(text, {}, n);
}

QString unpackFastDataMessage(const QString& text)
{
    bool ok = false;
    const QList<bool> bits = frameBitList(text, &ok);
    if (!ok)
        return {};
    return Tessel::decompress(dataPayload(bits, 0));
}

// ---- Message building ----

namespace {

// The prefix that names the selected station is left off lines that already
// say whom they are for.
bool addressesItself(const QString& line)
{
    if (line.startsWith(QLatin1String("@ALLCALL")) || startsWithCQ(line) || startsWithHB(line))
        return true;
    const QStringList calls = parseCallsigns(line);
    return !calls.isEmpty() && line.startsWith(calls.first()) && calls.first().length() >= 4;
}

void appendChecksum(QString& line, const QString& to, const QString& cmd)
{
    qCDebug(varicode_velox) << "generating checksum for line" << line;
    line = lstrip(line);
    qCDebug(varicode_velox) << "before:" << line;

    const bool aprsMessage = to.compare(QLatin1String("@APRSIS"), Qt::CaseInsensitive) == 0 &&
                             (cmd == QLatin1String(" MSG") || cmd == QLatin1String(" MSG TO:"));
    if (!aprsMessage) {
        const int width = checksum_cmds.value(directed_cmds.value(cmd), 0);
        if (width == 16)
            line += u' ' + checksum16(line);
        else if (width == 32)
            line += u' ' + checksum32(line);
        else if (width == 0)
            qCDebug(varicode_velox) << "no checksum required for cmd" << cmd;
    }
    qCDebug(varicode_velox) << "after:" << line;
}

} // namespace

FrameList buildMessageFrames(const QString& mycall, const QString& mygrid,
                             const QString& selectedCall, const QString& text, bool forceIdentify,
                             bool forceData, int submode, MessageInfo* info)
{
    FrameList frames;
    QString line = text;

    if (!mycall.isEmpty() && (line.startsWith(mycall + u':') || line.startsWith(mycall + u' ')))
        line = lstrip(line.mid(mycall.length() + 1));
    if (line.isEmpty())
        return frames;

    if (!selectedCall.isEmpty() && !line.startsWith(selectedCall) && !forceData &&
        !line.startsWith(u'`') && !addressesItself(line))
        line = selectedCall + (line.startsWith(u' ') ? QString() : QStringLiteral(" ")) + line;

    const bool identify = forceIdentify && !forceData;
    bool dataOnly = forceData;
    bool directedSent = false;

    while (!line.isEmpty()) {
        int heartbeatCount = 0;
        int compoundCount = 0;
        int directedCount = 0;
        QString to;
        bool toCompound = false;
        QString cmd;
        QString num;
        const QString heartbeatFrame = packHeartbeatMessage(line, mycall, &heartbeatCount);
        const QString compoundFrame = packCompoundMessage(line, &compoundCount);
        const QString directedFrame =
            packDirectedMessage(line, mycall, &to, &toCompound, &cmd, &num, &directedCount);
        if (toCompound)
            qCDebug(varicode_velox) << "directed message to field is compound" << to;

        if (identify && selectedCall.isEmpty() && frames.isEmpty() && to.isEmpty() &&
            heartbeatCount == 0 && compoundCount == 0 && !line.contains(mycall))
            line = mycall + QStringLiteral(": ") + line;

        int dataCount = 0;
        const bool fast = submode != Normal;
        const QString dataFrame =
            fast ? packFastDataMessage(line, &dataCount) : packDataMessage(line, &dataCount);

        const bool framed = !dataOnly && !directedSent;
        if (framed && heartbeatCount > 0) {
            frames.append({heartbeatFrame, 0});
            line = line.mid(heartbeatCount);
            dataOnly = directedSent = false;
        } else if (framed && compoundCount > 0) {
            frames.append({compoundFrame, 0});
            line = line.mid(compoundCount);
            dataOnly = directedSent = false;
        } else if (framed && directedCount > 0) {
            const bool myCompound = isCompoundCallsign(mycall);
            if (toCompound || myCompound) {
                qCDebug(varicode_velox) << "compound?" << toCompound << myCompound;
                const QString own = packCompoundMessage(
                    u'`' + QStringLiteral("%1 %2").arg(mycall, mygrid), nullptr);
                if (!own.isEmpty())
                    frames.append({own, 0});
                const QString receiver =
                    packCompoundMessage(u'`' + QStringLiteral("%1%2%3").arg(to, cmd, num), nullptr);
                if (receiver.isEmpty()) {
                    // Sending the rest without its recipient and command would
                    // deliver a different message than the one typed.
                    qCDebug(varicode_velox) << "no frame can carry" << to << cmd << num;
                    return {};
                }
                frames.append({receiver, 0});
            } else {
                frames.append({directedFrame, 0});
            }
            line = line.mid(directedCount);
            if (!line.isEmpty() && isCommandBuffered(cmd))
                appendChecksum(line, to, cmd);
            directedSent = true;
            dataOnly = false;
            if (info)
                *info = {to, cmd, num};
        } else if (dataCount > 0) {
            frames.append({dataFrame, fast ? int(FastDataFrame) : 0});
            line = line.mid(dataCount);
            dataOnly = true;
        } else {
            // Nothing can carry the rest of the line: sending only its start
            // would lose the rest without a word.
            qCDebug(varicode_velox) << "no frame can carry" << line;
            return {};
        }
    }

    if (!frames.isEmpty()) {
        frames.first().second |= FirstFrame;
        frames.last().second |= LastFrame;
    }
    return frames;
}

} // namespace Varicode
