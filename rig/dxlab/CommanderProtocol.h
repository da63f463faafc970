#pragma once

#include "rig/Transceiver.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>

// The tagged texts that DXLab Suite Commander reads and writes. A tagged
// field is "<name:length>" followed by exactly `length` bytes of value; a
// command is the field "command" holding the command's name followed by the
// field "parameters" holding a run of further fields (or nothing), with no
// terminator:
//
//   <command:10>CmdSetFreq<parameters:23><xcvrfreq:10>14,074.000
//
// Lengths count the bytes that are sent, so a value holding a character
// outside ASCII (a locale's group separator, say) is framed correctly. A reply
// is one field, such as "<CmdFreq:10>14,074.000".
namespace CommanderProtocol {

QByteArray field(QByteArray const& name, QByteArray const& value);
QByteArray command(QByteArray const& name, QByteArray const& parameters = {});

// The commands that read the rig, and the tags their replies begin with.
inline QByteArray const frequency_query = command("CmdGetFreq");
inline QByteArray const tx_frequency_query = command("CmdGetTXFreq");
inline QByteArray const split_query = command("CmdSendSplit");
inline QByteArray const mode_query = command("CmdSendMode");
inline QByteArray const tx_query = command("CmdSendTx");
inline QString const frequency_tag = QStringLiteral("<CmdFreq:");
inline QString const tx_frequency_tag = QStringLiteral("<CmdTXFreq:");
inline QString const split_tag = QStringLiteral("<CmdSplit:");
inline QString const mode_tag = QStringLiteral("<CmdMode:");
inline QString const tx_tag = QStringLiteral("<CmdTX:");

// Whether `bytes`, the bytes read so far, hold a whole reply: a reply that
// begins with a tag is whole once the tag is closed and the value has the
// length the tag states; anything else is taken as it is. Reads only what
// `bytes` holds, and never asks for more than max_reply_size bytes.
bool reply_complete(QByteArray const& bytes);
inline constexpr qsizetype max_reply_size = 4096;

// The value of a reply that begins with `tag`: everything after the first
// ">". Empty when the reply does not begin with the tag.
std::optional<QString> tagged_value(QString const& reply, QString const& tag);
// Everything after the first ">", whatever the tag; the whole reply without one.
QString value(QString const& reply);

// A frequency as Commander writes it: kHz with three decimals in `locale`
// (its group and decimal separators), right-aligned in at least 10
// characters: 14.074 MHz is "14,074.000" in an English locale.
QString frequency_text(Radio::Frequency, QLocale const& locale);
// Reads a frequency in kHz written in `locale`, or failing that in the C
// locale (decimal point, "," grouping); a U+FFFD (a group separator that was
// not UTF-8) stands for the locale's group separator. Empty for a text that is
// no frequency: not a number, negative, or beyond the range of the type.
std::optional<Radio::Frequency> read_frequency(QString text, QLocale const& locale);

// Commander's mode names: UNK and values without a name are sent as "USB";
// a name Commander may send that has no mode gives an empty result.
QByteArray mode_name(Transceiver::MODE);
std::optional<Transceiver::MODE> mode_from_name(QString const&);

} // namespace CommanderProtocol
