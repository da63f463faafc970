/*
 * Decides whether CRC-checked message bits form a real frame by turning them into text and trying
 * that text against the unpacking layouts.
 */
#include "decoder/frame_check.h"

#include "core/data_frames.h"
#include "core/frame_layouts.h"

namespace veloxcore {

bool frame_is_valid(const decoder::MessageBits& bits)
{
    using namespace protocol::varicode;
    const std::string text = decoder::decode_message(bits);
    if (text.empty())
        return false;
    // With flag 4 set, only the fast-data layout is tried; a match with any other layout cannot
    // save it.
    if (frame_type(bits) & 4)
        return !unpack_fast_data_message(text).empty();
    return !unpack_data_message(text).empty() ||
           unpack_heartbeat_message(text, nullptr, nullptr, nullptr).size() >= 2 ||
           unpack_compound_message(text, nullptr, nullptr, nullptr).size() >= 2 ||
           !unpack_directed_message(text, nullptr).empty();
}

} // namespace veloxcore
