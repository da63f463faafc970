/*
 * Holds the two Costas tables as constant data and hands one out by type, checking the enum value
 * against the table count first.
 */
#include "core/costas.h"

#include <stdexcept>

namespace veloxcore::protocol {
namespace {

// Index 0 repeats one array in all three blocks, while index 1 uses three different arrays.
constexpr std::array<CostasTable, 2> kCostasTables = {{
    {{{4, 2, 5, 6, 1, 3, 0}, {4, 2, 5, 6, 1, 3, 0}, {4, 2, 5, 6, 1, 3, 0}}},
    {{{0, 6, 2, 3, 5, 4, 1}, {1, 5, 0, 2, 3, 6, 4}, {2, 5, 0, 6, 4, 1, 3}}},
}};

} // namespace

const CostasTable& costas(CostasType type)
{
    const auto index = static_cast<std::size_t>(type);
    if (index >= kCostasTables.size())
        throw std::out_of_range("costas: unknown Costas type");
    return kCostasTables[index];
}

} // namespace veloxcore::protocol
