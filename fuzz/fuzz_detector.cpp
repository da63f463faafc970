// Arbitrary captured audio through the Detector: bytes written in pieces of any
// size, with block-size changes, channel changes, buffer resets and a clock that
// moves on between writes.
//
// Input: the submode (one byte) and the start time (4 bytes, seconds), then
// operations, each an operation byte and its argument:
//   0, 1  write: a 2-byte length, then that many bytes (or what is left)
//   2     block size: 2 bytes (0 and sizes above the largest are refused)
//   3     clock: moves on by 2 bytes' worth of milliseconds
//   4     channel: reopens the detector for channel byte % 4
//   5     reset: byte odd clears the buffer, even only repositions it
// Numbers are little-endian.

#include "modem/Detector.h"
#include "modem/VeloxSubmode.h"
#include "tests/support/PinnedClock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

class Reader
{
public:
    Reader(std::uint8_t const* data, std::size_t size) : data_{data}, size_{size} {}

    bool atEnd() const { return at_ >= size_; }
    std::uint32_t number(int bytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes && !atEnd(); ++i)
            value |= std::uint32_t{data_[at_++]} << 8 * i;
        return value;
    }
    std::pair<char const*, std::size_t> bytes(std::size_t count)
    {
        count = std::min(count, size_ - at_);
        auto const* const start = reinterpret_cast<char const*>(data_ + at_);
        at_ += count;
        return {start, count};
    }

private:
    std::uint8_t const* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    Reader input{data, size};
    constexpr int submodes[] = {Varicode::Normal, Varicode::Fast, Varicode::Turbo, Varicode::Slow,
                                Varicode::Ultra};
    int const submode = submodes[input.number(1) % 5];
    PinnedClock clock{QDateTime::fromSecsSinceEpoch(input.number(4), Qt::UTC)};
    Detector detector{48000, unsigned(VELOX::Submode::period(submode))};
    detector.initialize(QIODevice::WriteOnly, AudioDevice::Mono);

    while (!input.atEnd()) {
        switch (input.number(1) % 6) {
        case 0:
        case 1: {
            auto const [bytes, count] = input.bytes(input.number(2));
            detector.write(bytes, qint64(count));
            break;
        }
        case 2:
            detector.setBlockSize(input.number(2));
            break;
        case 3:
            clock.advance(input.number(2));
            break;
        case 4:
            detector.close();
            detector.initialize(QIODevice::WriteOnly, AudioDevice::Channel(input.number(1) % 4));
            break;
        case 5:
            if (input.number(1) & 1)
                detector.clear();
            else
                detector.resetBufferPosition();
            break;
        }
    }
    return 0;
}
