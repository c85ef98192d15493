#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvisk {

// The link is 7-bit ASCII in both directions: whatever is not ASCII travels as "?".
class AsciiText {
public:
    // Text (UTF-8) to wire bytes: each non-ASCII character, and each byte of a broken sequence, becomes
    // one "?".
    static std::string FromText(std::string_view text);
    static void AppendText(std::string& out, std::string_view text);

    // Wire bytes to text: each byte above 127 becomes "?".
    static std::string FromBytes(const char* data, std::size_t size);
    static void AppendBytes(std::string& out, const char* data, std::size_t size);

    static bool IsAscii(std::string_view text);
};

} // namespace tarvisk
