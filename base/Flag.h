#pragma once

#include <QString>

#include <optional>

// A flag as the API's requests and the settings file spell it, in any case:
// true, 1, on or yes; false, 0, off or no. Any other text is no flag.
std::optional<bool> readFlag(QString const& text);
