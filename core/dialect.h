#pragma once

// The program's message codec (Varicode, Tessel) sends and shows frames through this
// library, and where its on-air behaviour has always differed from the protocol's own
// rules, the function concerned takes the dialect as its last argument. Each such function
// says what Codec changes; every other function has one behaviour for both.
namespace veloxcore::protocol {

enum class Dialect {
    Protocol,
    Codec,
};

} // namespace veloxcore::protocol
