#pragma once

// The message codec's fixed tables: alphabets, limits, the command vocabulary and
// its sets, the Huffman code, the reserved group callsigns, the CQ and heartbeat
// texts and the power table, in Qt containers.
//
// They are the protocol core's vocabularies, copied during static
// initialisation and never changed afterwards, so any thread may read them
// without a lock (read through const references only: never operator[] on a
// non-const map, which would insert).

#include "core/callsign_codes.h"

#include <QMap>
#include <QSet>
#include <QString>

namespace Varicode {

// Base-41 digits of checksums and of the 5/6/16/32/64-bit text packers.
extern const QString alphabet;
// Frame characters: positions 0 to 63 are the 6-bit values of a frame character;
// "/", "?" and "." (64 to 66) never occur in a frame.
extern const QString alphabet72;
// Callsign codes: digits 0-9, letters 10-35, space 36, "/" 37, "@" 38.
extern const QString alphanumeric;

constexpr quint32 nbasecall = veloxcore::protocol::varicode::nbasecall; // 262,177,560
constexpr quint16 nbasegrid = veloxcore::protocol::varicode::nbasegrid; // 32,400
constexpr quint16 nmaxgrid = veloxcore::protocol::varicode::nmaxgrid;   // no grid in a 15-bit field
constexpr quint16 nusergrid = nbasegrid + 10; // first command value of a compound frame
constexpr quint16 EOT = 0x04;

// Command text (with its leading space, except "?" and ">") to 5-bit code;
// the heartbeat and CQ words have -1.
extern const QMap<QString, int> directed_cmds;
extern const QSet<int> allowed_cmds;
extern const QSet<int> autoreply_cmds;
extern const QSet<int> buffered_cmds;
extern const QSet<int> snr_cmds;
// Command code to the width in bits of the checksum that travels with it.
extern const QMap<int, int> checksum_cmds;

extern const QMap<QString, QString> hufftable;
extern const QMap<QString, quint32> basecalls;
extern const QMap<int, QString> cqs;
extern const QMap<int, QString> hbs;
extern const QMap<int, int> dbm2mw;

// The command text of a code: the first of its texts in ascending text order
// (" " for 31, " CQ" for -1), or a null text when no command has the code.
QString commandText(int code);

} // namespace Varicode
