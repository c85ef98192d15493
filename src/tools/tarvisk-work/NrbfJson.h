#pragma once

#include "engine/nrbf/NrbfValue.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarvisk::tools {

// Any object stream's graph as JSON: a class object is an object of its members in stream order, a
// generic list an array of its items, an absent value null, a byte sequence one hexadecimal string,
// other primitive arrays arrays of numbers. Floats are printed in the shortest form that reads back
// to the same value (negative zero as -0.0); NaN and the infinities, which JSON has no numbers for, as the strings "NaN",
// "Infinity" and "-Infinity". Text that is not UTF-8 has its bad bytes replaced by U+FFFD.
//
// Secrets are never shown: the value of a member named `rtkPassword` or `settingsPassword`, in any
// object, prints as kMasked unless it is null or empty, and so does that same string wherever else
// the stream refers to it. An object that several slots share is printed at each of them; a graph
// whose printout would pass `maxBytes` is refused with an NrbfError instead of being printed.
class NrbfJson {
public:
    static constexpr std::string_view kMasked = "********";
    // A dump may be this many times as large as its stream (plus kOutputAllowance); a work prints
    // at some three times its file's size.
    static constexpr std::size_t kOutputFactor = 16;
    static constexpr std::size_t kOutputAllowance = std::size_t{16} << 20;

    static std::string Write(const engine::NrbfValue& root, std::size_t maxBytes = SIZE_MAX);
    // Reads the stream and prints it within kOutputFactor times its size (plus kOutputAllowance).
    static std::string Dump(std::span<const std::uint8_t> stream);
};

} // namespace tarvisk::tools
