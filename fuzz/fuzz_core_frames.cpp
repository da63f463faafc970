// Frame texts, as a decode or a damaged channel hands them over, through every
// unpacker of the protocol core, and typed lines through its line scanners.

#include "core/data_frames.h"
#include "core/frame_layouts.h"
#include "core/message_parser.h"
#include "core/varicode_packing.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace veloxcore::protocol::varicode;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const text(reinterpret_cast<char const*>(data), size);

    std::uint8_t type = 0;
    std::uint8_t extra = 0;
    std::uint16_t number = 0;
    bool cq = false;
    unpack_heartbeat_message(text, &type, &cq, &extra);
    unpack_compound_message(text, &type, &number, &extra);
    unpack_compound_frame(text, &type, &number, &extra);
    unpack_directed_message(text, &type);
    unpack_data_message(text);
    unpack_fast_data_message(text);

    std::uint8_t low = 0;
    unpack72bits(text, &low);
    unpack64bits(text);
    unpack32bits(text);
    unpack16bits(text);
    unpack6bits(text);
    unpack5bits(text);
    unescape(text);
    // substr clamps its count and never throws at position 0, so a text shorter than the checksum
    // width is passed whole as its own checksum: a two-byte text "AB" gives "AB" to both checks.
    checksum16_valid(text.substr(0, 3), text);
    checksum32_valid(text.substr(0, 6), text);

    // One ParsedMessage is shared by all three parsers without a reset, so each starts from what
    // the one before it left.
    detail::ParsedMessage parsed;
    detail::parse_heartbeat(text, parsed);
    detail::parse_compound(text, parsed);
    detail::parse_directed(text, parsed);
    // The loop runs up to and including text.size(), so grid_at also sees the end position; an
    // empty text still gets one call at position 0.
    for (std::size_t position = 0; position <= text.size(); ++position)
        detail::grid_at(text, position);
    return 0;
}
