// Developer tool: decodes a recording of raw 16-bit little-endian mono samples at
// 12000 Hz through the decoder core, exactly as the program calls it, and prints
// one line per decoded frame.

#include "core/callsign_codes.h"
#include "decoder/legacy_decode.h"
#include "decoder/submode_profile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

using namespace veloxcore;

namespace {

// Printed on -h or --help, and after every usage error.
constexpr char kUsage[] =
    "usage: decode_harness [options] FILE\n"
    "Decodes FILE (raw 16-bit little-endian mono samples at 12000 Hz, up to 60 s;\n"
    "shorter files are padded with zeros) and prints one line per decoded frame:\n"
    "  submode utc snr dt freq flags frame quality\n"
    "options:\n"
    "  --submodes LIST     comma-separated normal,fast,turbo,slow,ultra (default: all)\n"
    "  --start NAME=N      window start of submode NAME in samples (default 0)\n"
    "  --deep              deep decoding\n"
    "  --mycall CALL       own callsign, for a-priori decoding\n"
    "  --heard CALL,...    recently heard callsigns, for a-priori decoding\n"
    "  --band LOW-HIGH     search band in Hz (default 0-5000)\n";

// Separates bad command lines, which exit with 2 and reprint the usage, from failures reading or
// decoding, which exit with 1.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string lower(std::string text)
{
    // Casting through unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    // getline drops a trailing empty field, so "a," gives one part while ",a" gives an empty first
    // part and an empty string gives none.
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

const SubmodeProfile& submode_named(const std::string& name)
{
    // Case is ignored on both sides; an unknown name, including an empty one left by split,
    // becomes a usage error.
    for (const SubmodeProfile& p : submode_profiles())
        if (lower(p.name) == lower(name))
            return p;
    throw UsageError("unknown submode \"" + name + "\"");
}

int parse_int(const std::string& text, const std::string& what)
{
    std::size_t used = 0;
    int value = 0;
    try {
        // stoi stops at the first character it cannot use, so requiring used to equal the length
        // rejects trailing text such as 12x; non-numeric or out-of-range text throws, and that is
        // folded into the same error.
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (text.empty() || used != text.size())
        throw UsageError(what + " is not a whole number: \"" + text + "\"");
    return value;
}

int callsign_code(const std::string& callsign)
{
    bool portable = false;
    const std::uint32_t code = protocol::varicode::pack_callsign(callsign, &portable);
    // The tool treats a zero code as a rejected callsign.
    if (code == 0)
        throw UsageError("not a callsign: \"" + callsign + "\"");
    return int(code);
}

// The block as the program hands it over: a whole 60-s ring, the recording at its start.
std::vector<std::int16_t> read_block(const std::string& path)
{
    std::error_code error;
    // The error_code overloads keep these checks from throwing; a failed check reads as false and
    // leads to one of the messages below.
    if (!std::filesystem::is_regular_file(path, error))
        throw std::runtime_error(path + (std::filesystem::exists(path, error)
                                             ? " is not a regular file"
                                             : " does not exist"));
    // Opening at the end lets tellg report the file size in bytes.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    const std::streamoff bytes = file.tellg();
    if (bytes < 0)
        throw std::runtime_error("cannot read " + path);
    if (bytes == 0)
        throw std::runtime_error(path + " is empty");
    if (bytes % 2 != 0)
        throw std::runtime_error(path + " does not hold whole 16-bit samples (" +
                                 std::to_string(bytes) + " bytes)");
    if (bytes > std::streamoff(2) * kBlockSamples)
        throw std::runtime_error(path + " is longer than 60 s at 12000 Hz");

    std::vector<unsigned char> raw(static_cast<std::size_t>(bytes));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(raw.data()), bytes))
        throw std::runtime_error("cannot read " + path);

    // The block always holds kBlockSamples entries, and those past the end of the recording stay
    // zero, which is the padding the usage text describes.
    std::vector<std::int16_t> block(kBlockSamples, 0);
    for (std::size_t i = 0; i < raw.size() / 2; ++i)
        block[i] = std::int16_t(std::uint16_t(raw[2 * i] | (raw[2 * i + 1] << 8)));
    return block;
}

struct Options
{
    std::string path;
    // Carries every setting and, later, the samples into legacy_decode.
    DecodeState state;
};

Options parse(int argc, char** argv)
{
    Options options;
    DecodeState& state = options.state;
    // The submode set starts empty so that a --submodes list replaces the default rather than
    // adding to it; an empty set is filled in after parsing.
    state.submodes = 0;
    state.low_hz = 0;
    state.high_hz = 5000;
    // Each submode's sample count is set to its profile's max_samples.
    for (const SubmodeProfile& p : submode_profiles())
        state.count[Varicode::submodeIndex(p.submode)] = p.max_samples;

    // Advances i past the value it returns, so the loop does not read that value again as an
    // argument; a flag given last has no value and is an error.
    auto value = [&](int& i) -> std::string {
        if (i + 1 >= argc)
            throw UsageError(std::string(argv[i]) + " needs a value");
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--submodes") {
            // Names are ORed into the set, so repeated names or repeated --submodes options are
            // harmless.
            for (const std::string& name : split(value(i), ','))
                state.submodes |= Varicode::submodeBit(submode_named(name).submode);
        } else if (arg == "--start") {
            const std::string assignment = value(i);
            const std::size_t eq = assignment.find('=');
            if (eq == std::string::npos)
                throw UsageError("--start needs NAME=SAMPLES");
            const int start = parse_int(assignment.substr(eq + 1), "window start");
            if (start < 0 || start >= kBlockSamples)
                throw UsageError("window start must lie in 0.." +
                                 std::to_string(kBlockSamples - 1));
            // A later --start for the same submode overwrites the earlier one.
            state.start[Varicode::submodeIndex(submode_named(assignment.substr(0, eq)).submode)] =
                start;
        } else if (arg == "--deep") {
            state.deep_decode = true;
        } else if (arg == "--mycall") {
            // A later --mycall replaces an earlier one, whereas --heard lists accumulate across
            // repeats.
            state.own_callsign = callsign_code(value(i));
        } else if (arg == "--heard") {
            for (const std::string& call : split(value(i), ','))
                state.heard_callsigns.push_back(callsign_code(call));
        } else if (arg == "--band") {
            // Splitting on '-' means a negative edge, as in -10-500, yields three parts and is
            // refused as malformed.
            const std::vector<std::string> edges = split(value(i), '-');
            if (edges.size() != 2)
                throw UsageError("--band needs LOW-HIGH");
            state.low_hz = parse_int(edges[0], "band edge");
            state.high_hz = parse_int(edges[1], "band edge");
            if (state.low_hz < 0 || state.high_hz <= state.low_hz || state.high_hz > 6000)
                throw UsageError("the band must satisfy 0 <= LOW < HIGH <= 6000");
        } else if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            std::exit(0);
        } else if (arg.starts_with("-")) {
            throw UsageError("unknown option " + arg);
        } else if (options.path.empty()) {
            options.path = arg;
        } else {
            throw UsageError("only one file can be decoded at a time");
        }
    }
    if (options.path.empty())
        throw UsageError("no file given");
    if (state.submodes == 0)
        state.submodes = 31;
    // Candidates nearest to this frequency are decoded first.
    state.audio_offset_hz = (state.low_hz + state.high_hz) / 2;
    return options;
}

const char* submode_name(int code)
{
    // Unlike submode_named, this matches the numeric submode code; an unknown code prints as ?.
    for (const SubmodeProfile& p : submode_profiles())
        if (p.submode == code)
            return p.name;
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        // Usage errors print the message and the usage and return 2; errors thrown later, from
        // read_block or legacy_decode, print only the message and return 1.
        options = parse(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "decode_harness: " << e.what() << "\n" << kUsage;
        return 2;
    }
    try {
        options.state.samples = read_block(options.path);
        // The callback receives every event legacy_decode emits, prints only Decoded ones and
        // ignores the rest.
        legacy_decode(options.state, [](const DecodeEvent& event) {
            const auto* d = std::get_if<events::Decoded>(&event);
            if (!d)
                return;
            // The columns follow the usage line: the submode name, utc as six zero-padded digits,
            // snr, dt, freq, the type as flags, the frame text and the quality.
            std::printf("%-6s %06d %4d %5.2f %7.1f %d %s %.3f\n", submode_name(d->submode), d->utc,
                        d->snr, d->dt, d->freq, d->type, d->data.c_str(), d->quality);
        });
    } catch (const std::exception& e) {
        std::cerr << "decode_harness: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
