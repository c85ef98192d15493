#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvisk::engine {

// Codes of the object stream format. PrimitiveType 17 (Null) and 18 (String) belong to remote calls and
// are never valid in a file.
enum class NrbfPrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

enum class NrbfBinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class NrbfBinaryArrayType : std::uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// The declared type of a class member or of an array's elements: a BinaryType and its additional
// information (a primitive type, a class name, a library).
struct NrbfTypeInfo {
    NrbfBinaryType binaryType = NrbfBinaryType::Object;
    NrbfPrimitiveType primitiveType = NrbfPrimitiveType::Int32; // Primitive and PrimitiveArray only
    std::string className;                                      // SystemClass and Class only
    std::string libraryName;                                    // Class only

    static NrbfTypeInfo Primitive(NrbfPrimitiveType type);
    static NrbfTypeInfo String();
    static NrbfTypeInfo Object();
    static NrbfTypeInfo SystemClass(std::string className);
    static NrbfTypeInfo Class(std::string className, std::string libraryName);
    static NrbfTypeInfo ObjectArray();
    static NrbfTypeInfo StringArray();
    static NrbfTypeInfo PrimitiveArray(NrbfPrimitiveType type);

    // Compares only the parts that apply to the binary type.
    bool operator==(const NrbfTypeInfo& other) const;
    std::string ToString() const;

    // Bytes a primitive takes in a stream; 0 for Char and Decimal, whose width varies.
    static std::size_t PrimitiveSize(NrbfPrimitiveType type);
    static std::optional<NrbfPrimitiveType> PrimitiveFromCode(std::uint8_t code);
    // "Single", "Int32", ...: the core library's type name without "System.".
    static std::string_view PrimitiveName(NrbfPrimitiveType type);
};

} // namespace tarvisk::engine
