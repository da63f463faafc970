#pragma once

// Helpers of the build-time tools that write the dictionary tables as C++ source.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace generated_source {

// The bytes as a C++ string literal. Octal escapes are always three digits long, so a
// digit that follows one cannot extend it; "?" is escaped too, so that no two of them
// in a row can read as a trigraph.
inline std::string literal(std::string_view bytes)
{
    std::string out = "\"";
    for (const char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c <= 0x7E && c != '"' && c != '\\' && c != '?') {
            out.push_back(ch);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out += escaped;
        }
    }
    return out + "\"";
}

// Writes the whole source to path; false (with a message) when it could not be written.
inline bool write(const char* path, const std::string& source)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (!out) {
        std::cerr << path << ": cannot write\n";
        return false;
    }
    return true;
}

} // namespace generated_source
