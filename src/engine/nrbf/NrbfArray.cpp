#include "engine/nrbf/NrbfArray.h"

#include "engine/nrbf/NrbfPrimitiveCodec.h"

namespace tarvisk::engine {

NrbfArray::NrbfArray(NrbfBinaryArrayType arrayType, std::vector<std::int32_t> lengths,
                     std::vector<std::int32_t> lowerBounds, NrbfTypeInfo elementType)
    : arrayType(arrayType), lengths(std::move(lengths)), lowerBounds(std::move(lowerBounds)),
      elementType(std::move(elementType)), raw(IsRawElementType(this->elementType)) {}

std::shared_ptr<NrbfArray> NrbfArray::Make(NrbfTypeInfo elementType, std::vector<NrbfValue> elements) {
    if (IsRawElementType(elementType)) throw NrbfError("an array of " + elementType.ToString() + " holds raw bytes");
    auto array = std::make_shared<NrbfArray>(NrbfBinaryArrayType::Single,
                                             std::vector<std::int32_t>{static_cast<std::int32_t>(elements.size())},
                                             std::vector<std::int32_t>{}, std::move(elementType));
    array->elements = std::move(elements);
    return array;
}

std::shared_ptr<NrbfArray> NrbfArray::MakeRaw(NrbfPrimitiveType type, std::vector<std::uint8_t> littleEndianBytes) {
    std::size_t size = NrbfTypeInfo::PrimitiveSize(type);
    if (size == 0) throw NrbfError(std::string(NrbfTypeInfo::PrimitiveName(type)) + " elements are not raw bytes");
    if (littleEndianBytes.size() % size != 0)
        throw NrbfError(std::to_string(littleEndianBytes.size()) + " bytes are no whole number of " +
                        std::string(NrbfTypeInfo::PrimitiveName(type)) + " elements");
    auto array = std::make_shared<NrbfArray>(
        NrbfBinaryArrayType::Single, std::vector<std::int32_t>{static_cast<std::int32_t>(littleEndianBytes.size() / size)},
        std::vector<std::int32_t>{}, NrbfTypeInfo::Primitive(type));
    array->rawBytes = std::move(littleEndianBytes);
    return array;
}

template <NrbfPrimitive T>
std::shared_ptr<NrbfArray> NrbfArray::FromPrimitives(std::span<const T> values) {
    constexpr NrbfPrimitiveType type = NrbfPrimitiveTypeOf<T>();
    if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, NrbfDecimal>) {
        auto array = std::make_shared<NrbfArray>(NrbfBinaryArrayType::Single,
                                                 std::vector<std::int32_t>{static_cast<std::int32_t>(values.size())},
                                                 std::vector<std::int32_t>{}, NrbfTypeInfo::Primitive(type));
        array->elements.assign(values.begin(), values.end());
        return array;
    } else {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(values.size() * sizeof(T));
        for (const T& value : values) NrbfPrimitiveCodec::Store(value, bytes);
        return MakeRaw(type, std::move(bytes));
    }
}

std::size_t NrbfArray::Length() const {
    std::size_t count = 1;
    for (std::int32_t length : lengths) count *= static_cast<std::size_t>(length < 0 ? 0 : length);
    return count;
}

bool NrbfArray::IsRawElementType(const NrbfTypeInfo& elementType) {
    return elementType.binaryType == NrbfBinaryType::Primitive &&
           NrbfTypeInfo::PrimitiveSize(elementType.primitiveType) > 0;
}

NrbfValue NrbfArray::At(std::size_t index) const {
    if (index >= Length()) throw NrbfError("index " + std::to_string(index) + " is past the end of an array of " +
                                           std::to_string(Length()));
    if (!raw) {
        if (index >= elements.size()) throw NrbfError("the array holds fewer elements than its length");
        return elements[index];
    }
    std::size_t size = NrbfTypeInfo::PrimitiveSize(elementType.primitiveType);
    if ((index + 1) * size > rawBytes.size()) throw NrbfError("the array holds fewer bytes than its length");
    return NrbfPrimitiveCodec::DecodeFixed(elementType.primitiveType, rawBytes.data() + index * size);
}

template <NrbfPrimitive T>
std::vector<T> NrbfArray::Primitives(std::size_t count) const {
    constexpr NrbfPrimitiveType type = NrbfPrimitiveTypeOf<T>();
    if (elementType.binaryType != NrbfBinaryType::Primitive || elementType.primitiveType != type)
        throw NrbfError("expected " + std::string(NrbfTypeInfo::PrimitiveName(type)) + " elements, found " +
                        elementType.ToString());
    count = std::min(count, Length());
    std::vector<T> values;
    values.reserve(count);
    if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, NrbfDecimal>) {
        if (elements.size() < count) throw NrbfError("the array holds fewer elements than its length");
        for (std::size_t i = 0; i < count; ++i) values.push_back(elements[i].As<T>());
    } else {
        if (rawBytes.size() < count * sizeof(T)) throw NrbfError("the array holds fewer bytes than its length");
        for (std::size_t i = 0; i < count; ++i)
            values.push_back(NrbfPrimitiveCodec::Load<T>(rawBytes.data() + i * sizeof(T)));
    }
    return values;
}

#define TARVISK_NRBF_INSTANTIATE(T)                                                                                  \
    template std::shared_ptr<NrbfArray> NrbfArray::FromPrimitives<T>(std::span<const T>);                            \
    template std::vector<T> NrbfArray::Primitives<T>(std::size_t) const;
TARVISK_NRBF_FOR_EACH_PRIMITIVE(TARVISK_NRBF_INSTANTIATE)
#undef TARVISK_NRBF_INSTANTIATE

} // namespace tarvisk::engine
