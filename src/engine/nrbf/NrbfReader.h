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
// whose shared objects would expand beyond ExpansionLimit when walked as a tree is refused: that walk
// counts every array of raw values and every string at its full size in bytes and any other slot as
// one, so that a reader copying the graph out into records stays within a small multiple of the
// stream. A damaged or hostile stream gives an NrbfError with a one-line reason and the byte offset.
class NrbfReader {
public:
    static constexpr int kMaxDepth = 256;
    static constexpr std::uint64_t kExpansionFactor = 8;
    static constexpr std::uint64_t kExpansionAllowance = std::uint64_t{4} << 20;

    // What a stream of `streamBytes` may expand to: kExpansionFactor times its size plus
    // kExpansionAllowance. Files of .NET's writer, which shares only strings, stay far below.
    static std::uint64_t ExpansionLimit(std::size_t streamBytes);

    // The root object of the stream.
    static NrbfValue Read(std::span<const std::uint8_t> bytes);
};

} // namespace tarvisk::engine
