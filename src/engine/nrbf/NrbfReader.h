#pragma once

#include "engine/nrbf/NrbfValue.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvisk::engine {

// Reads an object stream as .NET's BinaryFormatter writes it ([MS-NRBF]): the header, the records,
// MessageEnd. Any library name is accepted; class and member names are kept for the caller to match.
// Members are read by their declared types, so members a caller does not know are simply left alone.
//
// Any input is safe: every length and count is checked against the bytes left before anything is
// allocated, runs of nulls may add no more slots than 64 Ki plus one per input byte (a list's spare
// capacity is far less), so that memory stays within a small multiple of the input; nesting is limited
// to kMaxDepth, references must name objects of the stream and may not form cycles, and a graph
// whose shared objects would expand beyond a small multiple of the stream when walked as a tree is
// refused. A damaged or hostile stream gives an NrbfError with a one-line reason and the byte offset.
class NrbfReader {
public:
    static constexpr int kMaxDepth = 256;

    // The root object of the stream.
    static NrbfValue Read(std::span<const std::uint8_t> bytes);
};

} // namespace tarvisk::engine
