#include "core/message_framing.h"

#include "core/callsign_tests.h"
#include "core/command_codes.h"
#include "core/data_frames.h"
#include "core/text_helpers.h"
#include "core/varicode_packing.h"

#include <regex>

namespace veloxcore::protocol::varicode {
namespace {

bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

const std::regex& callsign_candidate_pattern()
{
    static const std::regex pattern(
        R"((?:[@]?|\b)([A-Z0-9/@][A-Z0-9/]{0,2}[/]?[A-Z0-9/]{0,3}[/]?[A-Z0-9/]{0,3})\b)");
    return pattern;
}

const std::regex& grid_like_pattern()
{
    static const std::regex pattern(R"(([A-X]{2}[0-9]{2}(?:[A-X]{2}(?:[0-9]{2})?)*)+)");
    return pattern;
}

// The valid callsigns of the line in order, leaving out grid-like words ("FN30").
std::vector<std::string> callsign_candidates(const std::string& line)
{
    std::vector<std::string> calls;
    const auto& pattern = callsign_candidate_pattern();
    for (auto match = std::sregex_iterator(line.begin(), line.end(), pattern);
         match != std::sregex_iterator(); ++match) {
        std::string call = detail::trim_left(match->str());
        call.erase(call.find_last_not_of(' ') + 1);
        if (is_valid_callsign(call, nullptr) && !std::regex_search(call, grid_like_pattern()))
            calls.push_back(std::move(call));
    }
    return calls;
}

// Puts the selected callsign in front of a line that does not address anyone itself.
std::string address_line(const std::string& line, const std::string& selected_call)
{
    const bool base =
        starts_with(line, "@ALLCALL") || starts_with(line, "CQ") || starts_with(line, "HB");
    const auto calls = callsign_candidates(line);
    const bool prefix = !calls.empty() && starts_with(line, calls.front())
                            ? calls.front().size() < 4 && !base
                            : !base;
    if (!prefix)
        return line;
    if (line.empty())
        return selected_call + " ";
    return selected_call + (line.front() == ' ' ? "" : " ") + line;
}

} // namespace

MessageFrames build_message_frames(const std::string& mycall, const std::string& mygrid,
                                   const std::string& selected_call, const std::string& text,
                                   bool force_identify, bool force_data, int submode,
                                   MessageInfo* info)
{
    std::string line = text;
    const bool mycall_compound = is_compound_callsign(mycall);

    if (line.size() > mycall.size() && starts_with(line, mycall) &&
        (line[mycall.size()] == ':' || line[mycall.size()] == ' '))
        line = detail::trim_left(line.substr(mycall.size() + 1));

    if (!selected_call.empty() && !starts_with(line, selected_call) && !force_data &&
        !starts_with(line, "`"))
        line = address_line(line, selected_call);

    const bool identify = force_identify && !force_data;
    bool data_mode = force_data;
    bool directed_seen = false;
    const int data_bits = submode != 0 ? FastDataFrame : 0;
    MessageFrames frames;

    auto take = [&line](int consumed) {
        if (consumed < 0 || static_cast<std::size_t>(consumed) > line.size())
            return false;
        line.erase(0, static_cast<std::size_t>(consumed));
        return true;
    };

    while (!line.empty()) {
        int heartbeat_count = 0;
        int compound_count = 0;
        int directed_count = 0;
        const std::string heartbeat = pack_heartbeat_message(line, mycall, &heartbeat_count);
        const std::string compound = pack_compound_message(line, &compound_count);
        std::string to;
        bool to_compound = false;
        std::string cmd;
        std::string num;
        const std::string directed =
            pack_directed_message(line, mycall, &to, &to_compound, &cmd, &num, &directed_count);

        if (identify && frames.empty() && selected_call.empty() && to.empty() &&
            heartbeat_count == 0 && compound_count == 0 && line.find(mycall) == std::string::npos)
            line = mycall + ": " + line;

        int data_count = 0;
        const std::string data = submode != 0 ? pack_fast_data_message(line, &data_count)
                                              : pack_data_message(line, &data_count);

        const bool mode = data_mode || directed_seen;
        if (!mode && heartbeat_count > 0) {
            frames.emplace_back(heartbeat, 0);
            if (!take(heartbeat_count))
                return {};
            data_mode = false;
            directed_seen = false;
        } else if (!mode && directed_count > 0) {
            if (to_compound || mycall_compound) {
                const std::string own = pack_compound_message("`" + mycall + " " + mygrid, nullptr);
                if (!own.empty())
                    frames.emplace_back(own, 0);
                const std::string recipient = pack_compound_message("`" + to + cmd + num, nullptr);
                frames.emplace_back(recipient.empty() ? directed : recipient, 0);
            } else {
                frames.emplace_back(directed, 0);
            }
            if (!take(directed_count))
                return {};

            if ((is_command_buffered(cmd) ||
                 (cmd.find(' ') != std::string::npos && is_command_allowed(cmd))) &&
                !line.empty()) {
                line = detail::trim_left(line);
                const bool aprs_message =
                    detail::upper(to) == "@APRSIS" && (cmd == " MSG" || cmd == " MSG TO:");
                if (!aprs_message) {
                    switch (is_command_checksummed(cmd)) {
                    case 16:
                        line += " " + checksum16(line);
                        break;
                    case 32:
                        line += " " + checksum32(line);
                        break;
                    default:
                        break;
                    }
                }
            }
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
            frames.emplace_back(data, data_bits);
            if (!take(data_count))
                return {};
            data_mode = true;
        } else {
            return {};
        }
    }

    if (!frames.empty()) {
        frames.front().second |= FirstFrame;
        frames.back().second |= LastFrame;
    }
    return frames;
}

} // namespace veloxcore::protocol::varicode
