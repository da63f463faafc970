#include "decoder/legacy_decode.h"

#include "decoder/submode_decoder.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

namespace veloxcore {
namespace {

// Decoder objects of this thread, one per submode, built on first use and
// destroyed when the thread ends.
std::array<std::unique_ptr<SubmodeDecoder>, 5>& thread_decoders()
{
    thread_local std::array<std::unique_ptr<SubmodeDecoder>, 5> slots;
    return slots;
}

// Sets a flag for the life of a scope.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

constexpr Submode kRunOrder[] = {Submode::Ultra, Submode::Slow, Submode::Turbo, Submode::Fast,
                                 Submode::Normal};

} // namespace

std::size_t legacy_decode(const DecodeState& state, DecodeEventHandler handler)
{
    if (state.samples.size() < std::size_t(kBlockSamples)) {
        throw std::invalid_argument("decode block holds " + std::to_string(state.samples.size()) +
                                    " samples; " + std::to_string(kBlockSamples) + " are needed");
    }
    // The thread's decoder objects are in use until the call returns: a call
    // from inside the handler would decode over a run in progress.
    thread_local bool decoding = false;
    if (decoding)
        throw std::logic_error("legacy_decode called again from its own event handler");
    const ScopedFlag in_decode(decoding);

    auto& slots = thread_decoders();
    const DecodeEventHandler forward = [&handler](const DecodeEvent& event) {
        if (handler)
            handler(event);
    };

    if (handler)
        handler(events::DecodeStarted{state.submodes});
    std::size_t total = 0;
    try {
        for (Submode submode : kRunOrder) {
            if (!(state.submodes & Varicode::submodeBit(submode)))
                continue;
            const int index = Varicode::submodeIndex(submode);
            auto& slot = slots[index];
            if (!slot)
                slot = std::make_unique<SubmodeDecoder>(submode);
            total += slot->decode(state, state.start[index], state.count[index], forward);
        }
    } catch (...) {
        // A caller waits for DecodeFinished to know the run is over: send it
        // before the exception goes on. If the handler throws again, the first
        // exception is the one that matters.
        if (handler) {
            try {
                handler(events::DecodeFinished{total});
            } catch (...) {
            }
        }
        throw;
    }
    if (handler)
        handler(events::DecodeFinished{total});
    return total;
}

int decoder_objects_in_thread()
{
    int count = 0;
    for (const auto& slot : thread_decoders())
        count += slot != nullptr;
    return count;
}

} // namespace veloxcore
