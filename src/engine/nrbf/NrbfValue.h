#pragma once

#include "engine/nrbf/NrbfError.h"
#include "engine/nrbf/NrbfTypeInfo.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tarvisk::engine {

class NrbfClass;
class NrbfArray;

// A decimal as the stream carries it: its invariant-culture text, e.g. "12.50".
class NrbfDecimal {
public:
    explicit NrbfDecimal(std::string text = "0");
    const std::string& Text() const { return *text; }
    bool operator==(const NrbfDecimal& other) const { return Text() == other.Text(); }

private:
    // Behind a pointer so that every slot of an object array stays small.
    std::shared_ptr<const std::string> text;
};

// Ticks in the low 62 bits, the kind (unspecified, UTC, local) in the top two.
struct NrbfDateTime {
    std::int64_t value = 0;
    bool operator==(const NrbfDateTime&) const = default;
};

struct NrbfTimeSpan {
    std::int64_t ticks = 0;
    bool operator==(const NrbfTimeSpan&) const = default;
};

template <class T>
concept NrbfPrimitive =
    std::same_as<T, bool> || std::same_as<T, std::uint8_t> || std::same_as<T, std::int8_t> ||
    std::same_as<T, char16_t> || std::same_as<T, std::int16_t> || std::same_as<T, std::int32_t> ||
    std::same_as<T, std::int64_t> || std::same_as<T, std::uint16_t> || std::same_as<T, std::uint32_t> ||
    std::same_as<T, std::uint64_t> || std::same_as<T, float> || std::same_as<T, double> ||
    std::same_as<T, NrbfDecimal> || std::same_as<T, NrbfDateTime> || std::same_as<T, NrbfTimeSpan>;

template <NrbfPrimitive T>
constexpr NrbfPrimitiveType NrbfPrimitiveTypeOf() {
    if constexpr (std::same_as<T, bool>) return NrbfPrimitiveType::Boolean;
    else if constexpr (std::same_as<T, std::uint8_t>) return NrbfPrimitiveType::Byte;
    else if constexpr (std::same_as<T, std::int8_t>) return NrbfPrimitiveType::SByte;
    else if constexpr (std::same_as<T, char16_t>) return NrbfPrimitiveType::Char;
    else if constexpr (std::same_as<T, std::int16_t>) return NrbfPrimitiveType::Int16;
    else if constexpr (std::same_as<T, std::int32_t>) return NrbfPrimitiveType::Int32;
    else if constexpr (std::same_as<T, std::int64_t>) return NrbfPrimitiveType::Int64;
    else if constexpr (std::same_as<T, std::uint16_t>) return NrbfPrimitiveType::UInt16;
    else if constexpr (std::same_as<T, std::uint32_t>) return NrbfPrimitiveType::UInt32;
    else if constexpr (std::same_as<T, std::uint64_t>) return NrbfPrimitiveType::UInt64;
    else if constexpr (std::same_as<T, float>) return NrbfPrimitiveType::Single;
    else if constexpr (std::same_as<T, double>) return NrbfPrimitiveType::Double;
    else if constexpr (std::same_as<T, NrbfDecimal>) return NrbfPrimitiveType::Decimal;
    else if constexpr (std::same_as<T, NrbfDateTime>) return NrbfPrimitiveType::DateTime;
    else return NrbfPrimitiveType::TimeSpan;
}

// One value of an object graph: null, a primitive, a string, a class object or an array. Strings,
// objects and arrays are shared: copying a value copies a reference, and the writer writes an object
// that several values share once, as the format's object references do.
class NrbfValue {
public:
    using Storage = std::variant<std::monostate, bool, std::uint8_t, std::int8_t, char16_t, std::int16_t,
                                 std::int32_t, std::int64_t, std::uint16_t, std::uint32_t, std::uint64_t,
                                 float, double, NrbfDecimal, NrbfDateTime, NrbfTimeSpan,
                                 std::shared_ptr<const std::string>, std::shared_ptr<NrbfClass>,
                                 std::shared_ptr<NrbfArray>>;

    NrbfValue() = default;
    template <NrbfPrimitive T>
    NrbfValue(T value) : storage(std::in_place_type<T>, std::move(value)) {}
    NrbfValue(std::string text);
    NrbfValue(const char* text);
    NrbfValue(std::shared_ptr<const std::string> text);
    NrbfValue(std::shared_ptr<NrbfClass> object);
    NrbfValue(std::shared_ptr<NrbfArray> array);

    bool IsNull() const { return std::holds_alternative<std::monostate>(storage); }
    bool IsPrimitive() const { return PrimitiveType().has_value(); }
    bool IsString() const { return std::holds_alternative<std::shared_ptr<const std::string>>(storage); }
    bool IsClass() const { return std::holds_alternative<std::shared_ptr<NrbfClass>>(storage); }
    bool IsArray() const { return std::holds_alternative<std::shared_ptr<NrbfArray>>(storage); }
    std::optional<NrbfPrimitiveType> PrimitiveType() const;

    template <NrbfPrimitive T>
    const T* TryGet() const { return std::get_if<T>(&storage); }

    // Typed access; a value of another kind is an NrbfError naming both.
    template <NrbfPrimitive T>
    const T& As() const {
        if (const T* value = TryGet<T>()) return *value;
        ThrowMismatch(NrbfTypeInfo::PrimitiveName(NrbfPrimitiveTypeOf<T>()));
    }
    const std::string& AsString() const;
    const std::shared_ptr<const std::string>& SharedString() const;
    const std::shared_ptr<NrbfClass>& AsClass() const;
    const std::shared_ptr<NrbfArray>& AsArray() const;

    const Storage& GetStorage() const { return storage; }
    // "null", "Int32", "string", "WorkData object", "array": for messages.
    std::string Describe() const;

private:
    [[noreturn]] void ThrowMismatch(std::string_view expected) const;

    Storage storage;
};

} // namespace tarvisk::engine
