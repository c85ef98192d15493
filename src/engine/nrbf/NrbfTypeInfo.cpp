#include "engine/nrbf/NrbfTypeInfo.h"

namespace tarvisk::engine {

NrbfTypeInfo NrbfTypeInfo::Primitive(NrbfPrimitiveType type) {
    NrbfTypeInfo info;
    info.binaryType = NrbfBinaryType::Primitive;
    info.primitiveType = type;
    return info;
}

NrbfTypeInfo NrbfTypeInfo::String() {
    NrbfTypeInfo info;
    info.binaryType = NrbfBinaryType::String;
    return info;
}

NrbfTypeInfo NrbfTypeInfo::Object() { return {}; }

NrbfTypeInfo NrbfTypeInfo::SystemClass(std::string className) {
    NrbfTypeInfo info;
    info.binaryType = NrbfBinaryType::SystemClass;
    info.className = std::move(className);
    return info;
}

NrbfTypeInfo NrbfTypeInfo::Class(std::string className, std::string libraryName) {
    NrbfTypeInfo info;
    info.binaryType = NrbfBinaryType::Class;
    info.className = std::move(className);
    info.libraryName = std::move(libraryName);
    return info;
}

NrbfTypeInfo NrbfTypeInfo::ObjectArray() {
    NrbfTypeInfo info;
    info.binaryType = NrbfBinaryType::ObjectArray;
    return info;
}

NrbfTypeInfo NrbfTypeInfo::StringArray() {
    NrbfTypeInfo info;
    info.binaryType = NrbfBinaryType::StringArray;
    return info;
}

NrbfTypeInfo NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType type) {
    NrbfTypeInfo info;
    info.binaryType = NrbfBinaryType::PrimitiveArray;
    info.primitiveType = type;
    return info;
}

bool NrbfTypeInfo::operator==(const NrbfTypeInfo& other) const {
    if (binaryType != other.binaryType) return false;
    switch (binaryType) {
    case NrbfBinaryType::Primitive:
    case NrbfBinaryType::PrimitiveArray: return primitiveType == other.primitiveType;
    case NrbfBinaryType::SystemClass: return className == other.className;
    case NrbfBinaryType::Class: return className == other.className && libraryName == other.libraryName;
    default: return true;
    }
}

std::string NrbfTypeInfo::ToString() const {
    switch (binaryType) {
    case NrbfBinaryType::Primitive: return std::string(PrimitiveName(primitiveType));
    case NrbfBinaryType::String: return "String";
    case NrbfBinaryType::Object: return "Object";
    case NrbfBinaryType::SystemClass: return "SystemClass " + className;
    case NrbfBinaryType::Class: return "Class " + className;
    case NrbfBinaryType::ObjectArray: return "Object[]";
    case NrbfBinaryType::StringArray: return "String[]";
    case NrbfBinaryType::PrimitiveArray: return std::string(PrimitiveName(primitiveType)) + "[]";
    }
    return "BinaryType " + std::to_string(static_cast<int>(binaryType));
}

std::size_t NrbfTypeInfo::PrimitiveSize(NrbfPrimitiveType type) {
    switch (type) {
    case NrbfPrimitiveType::Boolean:
    case NrbfPrimitiveType::Byte:
    case NrbfPrimitiveType::SByte: return 1;
    case NrbfPrimitiveType::Int16:
    case NrbfPrimitiveType::UInt16: return 2;
    case NrbfPrimitiveType::Int32:
    case NrbfPrimitiveType::UInt32:
    case NrbfPrimitiveType::Single: return 4;
    case NrbfPrimitiveType::Int64:
    case NrbfPrimitiveType::UInt64:
    case NrbfPrimitiveType::Double:
    case NrbfPrimitiveType::TimeSpan:
    case NrbfPrimitiveType::DateTime: return 8;
    case NrbfPrimitiveType::Char:
    case NrbfPrimitiveType::Decimal: return 0;
    }
    return 0;
}

std::optional<NrbfPrimitiveType> NrbfTypeInfo::PrimitiveFromCode(std::uint8_t code) {
    if (code < 1 || code > 16 || code == 4) return std::nullopt;
    return static_cast<NrbfPrimitiveType>(code);
}

std::string_view NrbfTypeInfo::PrimitiveName(NrbfPrimitiveType type) {
    switch (type) {
    case NrbfPrimitiveType::Boolean: return "Boolean";
    case NrbfPrimitiveType::Byte: return "Byte";
    case NrbfPrimitiveType::Char: return "Char";
    case NrbfPrimitiveType::Decimal: return "Decimal";
    case NrbfPrimitiveType::Double: return "Double";
    case NrbfPrimitiveType::Int16: return "Int16";
    case NrbfPrimitiveType::Int32: return "Int32";
    case NrbfPrimitiveType::Int64: return "Int64";
    case NrbfPrimitiveType::SByte: return "SByte";
    case NrbfPrimitiveType::Single: return "Single";
    case NrbfPrimitiveType::TimeSpan: return "TimeSpan";
    case NrbfPrimitiveType::DateTime: return "DateTime";
    case NrbfPrimitiveType::UInt16: return "UInt16";
    case NrbfPrimitiveType::UInt32: return "UInt32";
    case NrbfPrimitiveType::UInt64: return "UInt64";
    }
    return "?";
}

} // namespace tarvisk::engine
