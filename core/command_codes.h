#pragma once

#include "core/dialect.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Command codes and the numbers that travel with them: the command byte of a compound
// frame, SNR and power numbers, the command tests by message text (" MSG", with its
// leading space) and the matcher that finds a command word in a typed line.
namespace veloxcore::protocol::varicode {

// A number -31..31 as n + 64; 0 and *ok false otherwise.
std::uint8_t pack_num(const std::string& text, bool* ok);
// Power in dBm as the milliwatts of the next power reference up, when they fit the byte;
// 0 and *ok false when the text does not parse or the power does not fit.
std::uint8_t pack_pwr(const std::string& text, bool* ok);

// Bit 7 clear: a plain command code in bits 6..0. Bit 7 set: " SNR" (bit 6 clear) or
// " HEARTBEAT SNR" (bit 6 set) with its number in bits 5..0. *ok is true only for the two
// SNR codes.
std::uint8_t pack_cmd(std::uint8_t code, std::uint8_t number, bool* ok);
std::uint8_t unpack_cmd(std::uint8_t byte, std::uint8_t* number);

bool is_snr_command(const std::string& command);
bool is_command_allowed(const std::string& command);
// In the codec's dialect every known command whose text holds a space is buffered too.
bool is_command_buffered(const std::string& command, Dialect dialect = Dialect::Protocol);
// Checksum bits of the command: 16 or 0.
int is_command_checksummed(const std::string& command);
bool is_command_autoreply(const std::string& command);

namespace detail {

// The SNRs a frame's 6-bit field carries; a report outside them is sent as the nearest end.
inline constexpr int kSnrFieldMin = -30;
inline constexpr int kSnrFieldMax = 31;

// "+07", "-05"; empty outside -60..60.
std::string format_snr(int snr);
// An SNR as a report to transmit: `format_snr` of the number clamped to the field's range,
// so that the packers carry it in the command's frame and never spill digits into a text
// frame. Empty, as `format_snr`, outside -60..60, where a number stands for no measurement.
std::string format_snr_report(int snr);
// The SNR field of a frame: the number clamped to the field's range, plus 31.
std::uint8_t pack_num_qtstyle(const std::string& text, bool* ok);
int mwatts_to_dbm(int milliwatts);
int dbm_to_mwatts(int dbm);

// Finds a command word at `position` (or just after a white-space byte there), ignoring
// case; on success `command` holds the bytes as typed and `end` the index past them.
bool match_command(const std::string& text, std::size_t position, std::string& command,
                   std::size_t& end);

} // namespace detail

} // namespace veloxcore::protocol::varicode
