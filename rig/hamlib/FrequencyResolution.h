#pragma once

#include <optional>

// The frequency step of a rig, found by asking for a frequency 55 Hz above a
// whole hundred and reading back what the rig made of it. The code is what
// Transceiver::resolution announces: 0 for 1 Hz steps; 1, 2, 3 for steps of
// 10, 20 and 100 Hz to which the rig rounds; -1, -2, -3 for the same steps
// when the rig truncates.
namespace frequency_resolution {

// The code for `offset`, the reading minus the 55 Hz test frequency; empty for
// 5 Hz above, which 10 Hz and 20 Hz rounding both give and the second probe
// tells apart. Any offset without a meaning gives 0.
std::optional<int> after_first_probe(long long offset);

// The second probe asks for 51 Hz above the hundred: a rig with 20 Hz steps
// reads 60 Hz above it (`reads_sixty`), one with 10 Hz steps does not.
int after_second_probe(bool reads_sixty);

} // namespace frequency_resolution
