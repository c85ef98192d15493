#pragma once

#include "engine/nrbf/NrbfTypeInfo.h"
#include "engine/nrbf/NrbfValue.h"

// Applies X to every primitive type a stream can hold (for explicit template instantiations).
#define TARVISK_NRBF_FOR_EACH_PRIMITIVE(X) \
    X(bool) X(std::uint8_t) X(std::int8_t) X(char16_t) X(std::int16_t) X(std::int32_t) X(std::int64_t) \
    X(std::uint16_t) X(std::uint32_t) X(std::uint64_t) X(float) X(double) X(NrbfDecimal) X(NrbfDateTime) \
    X(NrbfTimeSpan)

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvisk::engine {

// Primitives in their stream form: little-endian integers, IEEE floats, a Char as its UTF-8 bytes.
class NrbfPrimitiveCodec {
public:
    template <class U>
    static U LoadUnsigned(const std::uint8_t* bytes) {
        U value = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i) value |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
        return value;
    }

    template <class U>
    static void StoreUnsigned(U value, std::vector<std::uint8_t>& out) {
        for (std::size_t i = 0; i < sizeof(U); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    static std::int64_t LoadSigned64(const std::uint8_t* bytes) {
        return static_cast<std::int64_t>(LoadUnsigned<std::uint64_t>(bytes));
    }

    // T a primitive of fixed width (not Char or Decimal).
    template <NrbfPrimitive T>
    static T Load(const std::uint8_t* bytes) {
        if constexpr (std::is_same_v<T, bool>) return bytes[0] != 0;
        else if constexpr (std::is_same_v<T, NrbfDateTime>) return {LoadSigned64(bytes)};
        else if constexpr (std::is_same_v<T, NrbfTimeSpan>) return {LoadSigned64(bytes)};
        else if constexpr (std::is_same_v<T, float>) return std::bit_cast<float>(LoadUnsigned<std::uint32_t>(bytes));
        else if constexpr (std::is_same_v<T, double>) return std::bit_cast<double>(LoadUnsigned<std::uint64_t>(bytes));
        else return static_cast<T>(LoadUnsigned<std::make_unsigned_t<T>>(bytes));
    }

    template <NrbfPrimitive T>
    static void Store(const T& value, std::vector<std::uint8_t>& out) {
        if constexpr (std::is_same_v<T, bool>) out.push_back(value ? 1 : 0);
        else if constexpr (std::is_same_v<T, NrbfDateTime>) StoreUnsigned(static_cast<std::uint64_t>(value.value), out);
        else if constexpr (std::is_same_v<T, NrbfTimeSpan>) StoreUnsigned(static_cast<std::uint64_t>(value.ticks), out);
        else if constexpr (std::is_same_v<T, float>) StoreUnsigned(std::bit_cast<std::uint32_t>(value), out);
        else if constexpr (std::is_same_v<T, double>) StoreUnsigned(std::bit_cast<std::uint64_t>(value), out);
        else StoreUnsigned(static_cast<std::make_unsigned_t<T>>(value), out);
    }

    // `type` of fixed width; `bytes` holds at least its size.
    static NrbfValue DecodeFixed(NrbfPrimitiveType type, const std::uint8_t* bytes);
    // Appends the stream form of a primitive value (Char as UTF-8, Decimal as a length-prefixed string).
    static void Encode(const NrbfValue& value, std::vector<std::uint8_t>& out);

    // A Char's UTF-8 form. A lone surrogate has none (NrbfError).
    static void EncodeChar(char16_t c, std::vector<std::uint8_t>& out);
    // Decodes one Char from the start of `bytes`, setting `used`; nothing for malformed UTF-8 or a
    // character outside the Basic Multilingual Plane, which no Char can hold.
    static std::optional<char16_t> DecodeChar(std::span<const std::uint8_t> bytes, std::size_t& used);

    // The format's string: its UTF-8 byte count in 7-bit groups, low first, then the bytes.
    static void EncodeString(std::string_view text, std::vector<std::uint8_t>& out);
};

} // namespace tarvisk::engine
