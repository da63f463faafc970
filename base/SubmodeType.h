#pragma once

// Submode numbers: the index of the submode table. The message codec adds its
// helpers to the same namespace.
namespace Varicode {
enum SubmodeType { Normal = 0, Fast = 1, Turbo = 2, Slow = 4, Ultra = 8 };
} // namespace Varicode
