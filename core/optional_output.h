#pragma once

namespace veloxcore::protocol::varicode::detail {

// Writes an optional output parameter; callers pass null for outputs they do not want.
template <typename T, typename U> void set_output(T* out, U&& value)
{
    if (out)
        *out = static_cast<T>(value);
}

} // namespace veloxcore::protocol::varicode::detail
