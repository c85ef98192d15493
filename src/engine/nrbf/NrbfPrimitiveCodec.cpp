#include "engine/nrbf/NrbfPrimitiveCodec.h"

#include "engine/nrbf/NrbfError.h"

#include <limits>

namespace tarvisk::engine {

NrbfValue NrbfPrimitiveCodec::DecodeFixed(NrbfPrimitiveType type, const std::uint8_t* bytes) {
    switch (type) {
    case NrbfPrimitiveType::Boolean: return Load<bool>(bytes);
    case NrbfPrimitiveType::Byte: return Load<std::uint8_t>(bytes);
    case NrbfPrimitiveType::SByte: return Load<std::int8_t>(bytes);
    case NrbfPrimitiveType::Int16: return Load<std::int16_t>(bytes);
    case NrbfPrimitiveType::UInt16: return Load<std::uint16_t>(bytes);
    case NrbfPrimitiveType::Int32: return Load<std::int32_t>(bytes);
    case NrbfPrimitiveType::UInt32: return Load<std::uint32_t>(bytes);
    case NrbfPrimitiveType::Int64: return Load<std::int64_t>(bytes);
    case NrbfPrimitiveType::UInt64: return Load<std::uint64_t>(bytes);
    case NrbfPrimitiveType::Single: return Load<float>(bytes);
    case NrbfPrimitiveType::Double: return Load<double>(bytes);
    case NrbfPrimitiveType::TimeSpan: return Load<NrbfTimeSpan>(bytes);
    case NrbfPrimitiveType::DateTime: return Load<NrbfDateTime>(bytes);
    case NrbfPrimitiveType::Char:
    case NrbfPrimitiveType::Decimal: break;
    }
    throw NrbfError(std::string(NrbfTypeInfo::PrimitiveName(type)) + " has no fixed width");
}

void NrbfPrimitiveCodec::Encode(const NrbfValue& value, std::vector<std::uint8_t>& out) {
    std::visit(
        [&](const auto& primitive) {
            using T = std::decay_t<decltype(primitive)>;
            if constexpr (std::is_same_v<T, char16_t>) EncodeChar(primitive, out);
            else if constexpr (std::is_same_v<T, NrbfDecimal>) EncodeString(primitive.Text(), out);
            else if constexpr (NrbfPrimitive<T>) Store(primitive, out);
            else throw NrbfError("expected a primitive, found " + value.Describe());
        },
        value.GetStorage());
}

void NrbfPrimitiveCodec::EncodeChar(char16_t c, std::vector<std::uint8_t>& out) {
    if (c >= 0xD800 && c <= 0xDFFF) throw NrbfError("a Char cannot hold half of a surrogate pair");
    if (c < 0x80) {
        out.push_back(static_cast<std::uint8_t>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    }
}

std::optional<char16_t> NrbfPrimitiveCodec::DecodeChar(std::span<const std::uint8_t> bytes, std::size_t& used) {
    if (bytes.empty()) return std::nullopt;
    std::uint8_t lead = bytes[0];
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0 || bytes.size() < length) return std::nullopt;
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (bytes[i] & 0x3F);
    }
    bool overlong = (length == 2 && c < 0x80) || (length == 3 && c < 0x800);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    used = length;
    return static_cast<char16_t>(c);
}

void NrbfPrimitiveCodec::EncodeString(std::string_view text, std::vector<std::uint8_t>& out) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw NrbfError("a string of " + std::to_string(text.size()) + " bytes is too long for the format");
    std::size_t length = text.size();
    do {
        std::uint8_t group = length & 0x7F;
        length >>= 7;
        out.push_back(length ? (group | 0x80) : group);
    } while (length);
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace tarvisk::engine
