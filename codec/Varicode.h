#pragma once

// The message codec: codes of callsigns, grids, commands and free text, the
// frame layouts, and the building of frame sequences from typed text.
//
// Every code and frame layout is the protocol core's: these functions carry
// text between Qt strings and the core's bytes (CoreText) and call the core,
// in its codec dialect where the codec has always read or shown frames its own
// way. Text to be sent is taken in capitals, and a character that no frame can
// carry goes as "?". Nothing here throws (except intToSubmode) and nothing
// keeps state: a failure shows as an empty text or list, a code of 0, nmaxgrid
// or false.

#include "base/SubmodeType.h"
#include "codec/VaricodeTables.h"
#include "core/frame_layouts.h"
#include "core/message_framing.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

namespace Varicode {

// Three flag bits sent beside every frame in the channel code's frame-type field.
using FrameBits = veloxcore::protocol::varicode::FrameBits;
using enum veloxcore::protocol::varicode::FrameBits;

// The 3-bit head of every frame that is not fast data.
using FrameType = veloxcore::protocol::varicode::FrameType;
using enum veloxcore::protocol::varicode::FrameType;

// The name under which a frame type is logged: 5 and 7 or more are "FrameUnknown".
QString frameTypeName(int type);

// What the directed frame of a built message said.
struct MessageInfo
{
    QString to;
    QString cmd;
    QString num;
};

using FrameList = QList<std::pair<QString, int>>;

// Huffman text code.
QList<QPair<int, QList<bool>>> huffEncode(const QMap<QString, QString>& table, const QString& text);
QString huffDecode(const QMap<QString, QString>& table, const QList<bool>& bits);
QSet<QString> huffValidChars(const QMap<QString, QString>& table);
const QMap<QString, QString>& defaultHuffTable();

// Checksums of message text, written in base-41 characters.
QString checksum16(const QString& text);
bool checksum16Valid(const QString& checksum, const QString& text);
QString checksum32(const QString& text);
bool checksum32Valid(const QString& checksum, const QString& text);

// Callsign, grid, command and number codes.
quint32 packCallsign(const QString& callsign, bool* portable);
QString unpackCallsign(quint32 code, bool portable);
quint32 packAlphaNumeric22(const QString& text, bool flag);
QString unpackAlphaNumeric22(quint32 value, bool* flag);
quint64 packAlphaNumeric50(const QString& text);
QString unpackAlphaNumeric50(quint64 value);
quint16 packGrid(const QString& grid);
QString unpackGrid(quint16 code);
QPair<float, float> grid2deg(const QString& grid);
QString deg2grid(float dlong, float dlat);
quint8 packNum(const QString& num, bool* ok);
quint8 packCmd(quint8 cmd, quint8 num, bool* packedNum);
quint8 unpackCmd(quint8 value, quint8* num);

// Bit lists (most significant bit first) and text forms of numbers.
QList<bool> intToBits(quint64 value, int expected = 0);
quint64 bitsToInt(QList<bool> bits);
quint64 bitsToInt(QList<bool>::const_iterator start, int count);
QList<bool> bitsListToBits(QList<QList<bool>>& lists);
QList<bool> bytesToBits(char* bytes, int count);
QList<bool> strToBits(const QString& text);
QString bitsToStr(const QList<bool>& bits);
QString pack5bits(quint8 v);
quint8 unpack5bits(const QString& text);
QString pack6bits(quint8 v);
quint8 unpack6bits(const QString& text);
QString pack16bits(quint16 v);
quint16 unpack16bits(const QString& text);
QString pack32bits(quint32 v);
quint32 unpack32bits(const QString& text);
QString pack64bits(quint64 v);
quint64 unpack64bits(const QString& text);
QString pack72bits(quint64 value, quint8 rem);
// Refuses (0, remainder 0) a text that is not a frame: shorter than 12
// characters or holding a character outside the frame alphabet.
quint64 unpack72bits(const QString& text, quint8* rem);

// Command and text helpers.
bool isCommandAllowed(const QString& cmd);
bool isCommandAutoreply(const QString& cmd);
bool isCommandBuffered(const QString& cmd);
int isCommandChecksumed(const QString& cmd);
bool isSNRCommand(const QString& cmd);
// "+07", "-05": an SNR as shown; empty outside -60..60.
QString formatSNR(int snr);
// An SNR as a transmitted report, clamped to what the frame's SNR field carries (+38 goes as
// "+31"); empty outside -60..60 as `formatSNR`. Every report that goes on the air is
// formatted here.
QString formatReportSNR(int snr);
QString cqString(int code);
QString hbString(int code);
bool startsWithCQ(QString text);
bool startsWithHB(QString text);
QString lstrip(const QString& text);
QString rstrip(const QString& text);
QString escape(const QString& text);
QString unescape(const QString& text);
bool isValidCallsign(const QString& text, bool* isCompound);
bool isCompoundCallsign(const QString& text);
QStringList parseCallsigns(const QString& text);
QStringList parseGrids(const QString& text);
QString extendedChars();

// Frame layouts. Packers return a 12-character frame or an empty text and
// report through n how many characters of the input the frame carries.
// Unpackers return an empty result for a frame that is not of their kind and
// then leave their out-parameters alone.
QString packHeartbeatMessage(const QString& text, const QString& callsign, int* n);
QStringList unpackHeartbeatMessage(const QString& text, quint8* type, bool* isAlt, quint8* bits3);
QString packCompoundFrame(const QString& callsign, quint8 type, quint16 num, quint8 bits3);
QStringList unpackCompoundFrame(const QString& text, quint8* type, quint16* num, quint8* bits3);
QString packCompoundMessage(const QString& text, int* n);
QStringList unpackCompoundMessage(const QString& text, quint8* type, quint8* bits3);
QString packDirectedMessage(const QString& text, const QString& mycall, QString* to,
                            bool* isToCompound, QString* cmd, QString* num, int* n);
QStringList unpackDirectedMessage(const QString& text, quint8* type);
QString packDataMessage(const QString& text, int* n);
QString unpackDataMessage(const QString& text);
QString packFastDataMessage(const QString& text, int* n);
QString unpackFastDataMessage(const QString& text);

// Message building: one typed line to the frames that carry it, in order.
FrameList buildMessageFrames(const QString& mycall, const QString& mygrid,
                             const QString& selectedCall, const QString& text, bool forceIdentify,
                             bool forceData, int submode, MessageInfo* info = nullptr);
bool isGroupAllowed(const QString& group);

// Throws std::invalid_argument for a number that is no submode.
SubmodeType intToSubmode(int submode);

} // namespace Varicode

int mwattsToDbm(int mw);
int dbmTomwatts(int dbm);
