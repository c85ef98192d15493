#pragma once

#include "engine/nrbf/NrbfTypeInfo.h"
#include "engine/nrbf/NrbfValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tarvisk::engine {

// An array: its shape, its element type and its slots. Elements of a fixed-width primitive type are
// kept as the little-endian bytes the stream carries them in (a mesh's megabytes stay one buffer);
// any other elements are values, row-major for more than one dimension.
class NrbfArray {
public:
    NrbfArray(NrbfBinaryArrayType arrayType, std::vector<std::int32_t> lengths, std::vector<std::int32_t> lowerBounds,
              NrbfTypeInfo elementType);

    // One-dimensional, zero-based arrays.
    static std::shared_ptr<NrbfArray> Make(NrbfTypeInfo elementType, std::vector<NrbfValue> elements);
    static std::shared_ptr<NrbfArray> MakeRaw(NrbfPrimitiveType type, std::vector<std::uint8_t> littleEndianBytes);
    template <NrbfPrimitive T>
    static std::shared_ptr<NrbfArray> FromPrimitives(std::span<const T> values);

    NrbfBinaryArrayType ArrayType() const { return arrayType; }
    std::size_t Rank() const { return lengths.size(); }
    const std::vector<std::int32_t>& Lengths() const { return lengths; }
    // Empty unless the array type is one with lower bounds.
    const std::vector<std::int32_t>& LowerBounds() const { return lowerBounds; }
    const NrbfTypeInfo& ElementType() const { return elementType; }

    // Number of slots: the product of the lengths.
    std::size_t Length() const;
    bool HoldsRawBytes() const { return raw; }
    const std::vector<std::uint8_t>& RawBytes() const { return rawBytes; }
    std::vector<std::uint8_t>& RawBytes() { return rawBytes; }
    const std::vector<NrbfValue>& Elements() const { return elements; }
    std::vector<NrbfValue>& Elements() { return elements; }

    // The slot's value, from either storage; an index past the end is an NrbfError.
    NrbfValue At(std::size_t index) const;
    // The first `count` elements (all when larger) as T, which must be the element type.
    template <NrbfPrimitive T>
    std::vector<T> Primitives(std::size_t count = SIZE_MAX) const;

    // Whether elements of this type are kept as raw bytes.
    static bool IsRawElementType(const NrbfTypeInfo& elementType);

private:
    NrbfBinaryArrayType arrayType;
    std::vector<std::int32_t> lengths;
    std::vector<std::int32_t> lowerBounds;
    NrbfTypeInfo elementType;
    bool raw = false;
    std::vector<std::uint8_t> rawBytes;
    std::vector<NrbfValue> elements;
};

} // namespace tarvisk::engine
