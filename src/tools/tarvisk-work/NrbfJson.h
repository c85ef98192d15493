#pragma once

#include "engine/nrbf/NrbfValue.h"

#include <string>

namespace tarvisk::tools {

// Any object stream's graph as JSON: a class object is an object of its members in stream order, a
// generic list an array of its items, an absent value null, a byte sequence one hexadecimal string,
// other primitive arrays arrays of numbers. Floats are printed in the shortest form that reads back
// to the same value (negative zero as -0.0); NaN and the infinities, which JSON has no numbers for, as the strings "NaN",
// "Infinity" and "-Infinity". Text that is not UTF-8 has its bad bytes replaced by U+FFFD.
class NrbfJson {
public:
    static std::string Write(const engine::NrbfValue& root);
};

} // namespace tarvisk::tools
