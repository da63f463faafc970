/*
 * Turns one typed line into the sequence of frames that carry it. First the line is put in
 * capitals, a leading own callsign is removed, and the selected callsign is put in front where
 * needed. Then each loop pass runs the heartbeat, compound, directed and data packers on the
 * remaining text, keeps one result by priority, and cuts off the characters that result consumed.
 * After a directed or data frame, everything that is left goes as data. If any pass cannot place a
 * frame, the result is empty. Finally the first and last frames get their flag bits.
 */
#include "core/message_framing.h"

#include "core/callsign_tests.h"
#include "core/command_codes.h"
#include "core/data_frames.h"
#include "core/text_helpers.h"
#include "core/varicode_packing.h"

namespace veloxcore::protocol::varicode {
namespace {

bool starts_with(const std::string& text, const std::string& prefix)
{
    // With a count of prefix.size(), compare stops at the end of a shorter text, so a text shorter
    // than the prefix never matches. An empty prefix always matches.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Puts the selected callsign in front of a line that does not address anyone itself; an
// empty line becomes the callsign and a blank, which calls the station.
std::string address_line(const std::string& line, const std::string& selected_call)
{
    // A line that starts with one of these group keywords is already addressed, so it is left as
    // it is.
    const bool base =
        starts_with(line, "@ALLCALL") || starts_with(line, "CQ") || starts_with(line, "HB");
    const auto calls = parse_callsigns(line);
    // The && binds before ?:, so the test is "the line begins with its first parsed callsign". In
    // that case the line is still prefixed if that callsign is shorter than four characters.
    // Otherwise it is prefixed unless it is a group line.
    const bool prefix = !calls.empty() && starts_with(line, calls.front())
                            ? calls.front().size() < 4 && !base
                            : !base;
    if (!prefix)
        return line;
    // The blank is added only if the line does not already begin with one. An empty line therefore
    // becomes the callsign followed by " ".
    return selected_call + (starts_with(line, " ") ? "" : " ") + line;
}

// The codec hands over Latin-1 bytes and sums every text in UTF-8.
std::string latin1_as_utf8(const std::string& text)
{
    std::string utf8;
    // The output is at least as long as the input and at most twice as long, because each byte at
    // or above 0x80 becomes two bytes.
    utf8.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8.push_back(c);
        } else {
            // A Latin-1 byte is its own code point, so it encodes as two UTF-8 bytes. Example:
            // 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return utf8;
}

// Appends the checksum that a buffered command's text travels with.
void append_checksum(std::string& line, const std::string& to, const std::string& cmd,
                     Dialect dialect)
{
    // Leading blanks are trimmed here, so they are neither summed nor sent after the command.
    line = detail::trim_left(line);
    // A message to @APRSIS with MSG or MSG TO: goes out without a checksum.
    if (to == "@APRSIS" && (cmd == " MSG" || cmd == " MSG TO:"))
        return;
    // Only the summed copy is converted. The transmitted line keeps its Latin-1 bytes.
    const std::string summed = dialect == Dialect::Codec ? latin1_as_utf8(line) : line;
    // Two appends rather than `" " + checksum` keep GCC 12's -Wrestrict false
    // positive out of optimised builds.
    switch (is_command_checksummed(cmd)) {
    // A 16-bit checksum is appended after one blank. A result that is neither 16 nor 32 leaves the
    // line unchanged.
    case 16:
        line += ' ';
        line += checksum16(summed);
        break;
    case 32:
        line += ' ';
        line += checksum32(summed);
        break;
    default:
        break;
    }
}

} // namespace

MessageFrames build_message_frames(const std::string& mycall_text, const std::string& mygrid_text,
                                   const std::string& selected_text, const std::string& text,
                                   bool force_identify, bool force_data, int submode,
                                   MessageInfo* info, Dialect dialect)
{
    // Everything is put in capitals here, so every prefix test below compares capital letters.
    const std::string mycall = detail::upper(mycall_text);
    const std::string mygrid = detail::upper(mygrid_text);
    const std::string selected_call = detail::upper(selected_text);
    std::string line = detail::upper(text);
    const bool mycall_compound = is_compound_callsign(mycall);

    // Requiring the line to be longer than mycall makes the index mycall.size() valid. Example:
    // with mycall "K1ABC", the line "K1ABC: HELLO" becomes "HELLO".
    if (line.size() > mycall.size() && starts_with(line, mycall) &&
        (line[mycall.size()] == ':' || line[mycall.size()] == ' '))
        line = detail::trim_left(line.substr(mycall.size() + 1));

    // The selected callsign is not added when the line already starts with it, when everything
    // goes as data, or when the line is compound (it starts with a backquote).
    if (!selected_call.empty() && !starts_with(line, selected_call) && !force_data &&
        !starts_with(line, "`"))
        line = address_line(line, selected_call);

    // Forcing data overrides identification, so no "mycall: " is put in front.
    const bool identify = force_identify && !force_data;
    bool data_mode = force_data;
    bool directed_seen = false;
    // This bit value is given only to data frames. Heartbeat, directed and compound frames carry
    // 0.
    const int data_bits = submode != 0 ? FastDataFrame : 0;
    MessageFrames frames;

    // A count that is negative or larger than the remaining line makes the whole call return an
    // empty result instead of cutting the text out of range.
    auto take = [&line](int consumed) {
        if (consumed < 0 || static_cast<std::size_t>(consumed) > line.size())
            return false;
        line.erase(0, static_cast<std::size_t>(consumed));
        return true;
    };

    // Each pass either consumes at least one character or returns, so the loop always ends.
    while (!line.empty()) {
        int heartbeat_count = 0;
        int compound_count = 0;
        int directed_count = 0;
        // The four packers (the data packer runs after the identify step) all see the same
        // remaining text. Only the one chosen below has its count consumed.
        const std::string heartbeat =
            pack_heartbeat_message(line, mycall, &heartbeat_count, dialect);
        const std::string compound = pack_compound_message(line, &compound_count);
        std::string to;
        bool to_compound = false;
        std::string cmd;
        std::string num;
        const std::string directed =
            pack_directed_message(line, mycall, &to, &to_compound, &cmd, &num, &directed_count);

        // Identification is added only before the first frame, for undirected free text that does
        // not name the sender. It is added after directed packing, so to.empty() shows that the
        // line was not directed.
        if (identify && frames.empty() && selected_call.empty() && to.empty() &&
            heartbeat_count == 0 && compound_count == 0 && line.find(mycall) == std::string::npos)
            line = mycall + ": " + line;

        int data_count = 0;
        const std::string data = submode != 0 ? pack_fast_data_message(line, &data_count)
                                              : pack_data_message(line, &data_count);

        // After a directed or data frame, mode is true, and from then on only the data branch can
        // match.
        const bool mode = data_mode || directed_seen;
        // The order of these branches is the priority: heartbeat, then directed, then compound,
        // then data.
        if (!mode && heartbeat_count > 0) {
            frames.emplace_back(heartbeat, 0);
            if (!take(heartbeat_count))
                return {};
            data_mode = false;
            directed_seen = false;
        } else if (!mode && directed_count > 0) {
            // A compound callsign at either end is sent as two compound frames: first the sender
            // with the grid, then the recipient with the command and number.
            if (to_compound || mycall_compound) {
                const std::string own = pack_compound_message("`" + mycall + " " + mygrid, nullptr);
                // If the sender frame cannot be packed it is left out, and the rest of the message
                // is still sent.
                if (!own.empty())
                    frames.emplace_back(own, 0);
                // Without this frame the rest would go out with neither recipient nor
                // command: a different message from the one typed.
                const std::string recipient = pack_compound_message("`" + to + cmd + num, nullptr);
                if (recipient.empty())
                    return {};
                frames.emplace_back(recipient, 0);
            } else {
                frames.emplace_back(directed, 0);
            }
            if (!take(directed_count))
                return {};
            // A command counts as buffered if it is listed as buffered, or if it contains a blank
            // and is allowed. For such a command, the text that follows is sent as data with a
            // checksum.
            const bool buffered = is_command_buffered(cmd) ||
                                  (cmd.find(' ') != std::string::npos && is_command_allowed(cmd));
            if (buffered && !line.empty())
                append_checksum(line, to, cmd, dialect);
            // This runs at most once per line, because only one directed frame can occur.
            if (info)
                *info = {to, cmd, num};
            data_mode = false;
            directed_seen = true;
        } else if (!mode && compound_count > 0) {
            frames.emplace_back(compound, 0);
            if (!take(compound_count))
                return {};
            data_mode = false;
            directed_seen = false;
        } else if (data_count > 0) {
            // With a nonzero submode, data frames carry FastDataFrame (4).
            frames.emplace_back(data, data_bits);
            if (!take(data_count))
                return {};
            data_mode = true;
        } else {
            // If no packer can place the remaining text, the whole line fails, not just this
            // frame.
            return {};
        }
    }

    if (!frames.empty()) {
        // A single frame gets both flags, 1 | 2 = 3, or 7 if it is a fast-data frame.
        frames.front().second |= FirstFrame;
        frames.back().second |= LastFrame;
    }
    return frames;
}

} // namespace veloxcore::protocol::varicode
