#pragma once

#include "engine/nrbf/NrbfValue.h"

#include <cstdint>
#include <vector>

namespace tarvisk::engine {

// Writes an object graph as .NET's BinaryFormatter writes it, byte for byte: the header (root id
// 1); the root and then every referenced object as a top-level record in the order first met
// (breadth first); object ids handed out from one counter in BinaryFormatter's order, libraries
// included; each library record just before the first record that needs it; a full class record
// the first time a class is written and ClassWithId records after; value-type objects in place with
// negative ids; strings in place the first time and referenced after; fixed-width primitive arrays
// as raw bytes; runs of nulls in arrays merged; MessageEnd.
//
// Objects, arrays and strings that several values share are written once. As in .NET, where every
// empty string is one object and empty lists share one empty array, all empty strings are one object
// and so are all zero-length arrays of one element type. The declared types of
// members are trusted: a primitive member must hold exactly its primitive, other members may hold
// anything. Value-type nesting deeper than NrbfReader::kMaxDepth is an NrbfError.
class NrbfWriter {
public:
    static std::vector<std::uint8_t> Write(const NrbfValue& root);
};

} // namespace tarvisk::engine
