#include "engine/nrbf/NrbfList.h"

#include "engine/nrbf/NrbfPrimitiveCodec.h"
#include "engine/nrbf/NrbfVector3.h"

#include <limits>

namespace tarvisk::engine {

namespace {

// "Namespace.Type, Library" as a type argument names it.
std::string QualifiedName(const NrbfTypeInfo& type) {
    auto core = [](std::string_view name) { return std::string(name) + ", " + std::string(NrbfList::kCoreLibrary); };
    std::string primitive = "System." + std::string(NrbfTypeInfo::PrimitiveName(type.primitiveType));
    switch (type.binaryType) {
    case NrbfBinaryType::Primitive: return core(primitive);
    case NrbfBinaryType::String: return core("System.String");
    case NrbfBinaryType::Object: return core("System.Object");
    case NrbfBinaryType::SystemClass: return core(type.className);
    case NrbfBinaryType::Class: return type.className + ", " + type.libraryName;
    case NrbfBinaryType::ObjectArray: return core("System.Object[]");
    case NrbfBinaryType::StringArray: return core("System.String[]");
    case NrbfBinaryType::PrimitiveArray: return core(primitive + "[]");
    }
    return {};
}

// The declared type of `_items`: an array of the elements.
NrbfTypeInfo ItemsType(const NrbfTypeInfo& element) {
    switch (element.binaryType) {
    case NrbfBinaryType::Primitive: return NrbfTypeInfo::PrimitiveArray(element.primitiveType);
    case NrbfBinaryType::String: return NrbfTypeInfo::StringArray();
    case NrbfBinaryType::Object: return NrbfTypeInfo::ObjectArray();
    case NrbfBinaryType::SystemClass: return NrbfTypeInfo::SystemClass(element.className + "[]");
    case NrbfBinaryType::Class: return NrbfTypeInfo::Class(element.className + "[]", element.libraryName);
    case NrbfBinaryType::ObjectArray: return NrbfTypeInfo::SystemClass("System.Object[][]");
    case NrbfBinaryType::StringArray: return NrbfTypeInfo::SystemClass("System.String[][]");
    case NrbfBinaryType::PrimitiveArray:
        return NrbfTypeInfo::SystemClass("System." + std::string(NrbfTypeInfo::PrimitiveName(element.primitiveType)) +
                                         "[][]");
    }
    return NrbfTypeInfo::ObjectArray();
}

bool IsArrayType(const NrbfTypeInfo& type) {
    return type.binaryType == NrbfBinaryType::ObjectArray || type.binaryType == NrbfBinaryType::StringArray ||
           type.binaryType == NrbfBinaryType::PrimitiveArray;
}

} // namespace

bool NrbfList::IsList(const NrbfClass& object) {
    return object.Info().IsSystemClass() && object.Name().starts_with(kClassPrefix);
}

NrbfList::NrbfList(const NrbfClass& object) {
    if (!IsList(object)) throw NrbfError(object.Name() + " is not a generic list");
    items = object.GetArray("_items");
    size = object.Get<std::int32_t>("_size", -1);
    if (size < 0) throw NrbfError("a list without a valid _size");
    std::size_t capacity = items ? items->Length() : 0;
    if (static_cast<std::size_t>(size) > capacity)
        throw NrbfError("a list of " + std::to_string(size) + " items in an array of " + std::to_string(capacity));
}

NrbfValue NrbfList::At(std::int32_t index) const {
    if (index < 0 || index >= size)
        throw NrbfError("item " + std::to_string(index) + " of a list of " + std::to_string(size));
    return items->At(static_cast<std::size_t>(index));
}

std::vector<NrbfValue> NrbfList::Items() const {
    std::vector<NrbfValue> values;
    values.reserve(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) values.push_back(items->At(static_cast<std::size_t>(i)));
    return values;
}

template <NrbfPrimitive T>
std::vector<T> NrbfList::Primitives() const {
    if (size == 0) return {};
    return items->Primitives<T>(static_cast<std::size_t>(size));
}

std::vector<Vector3> NrbfList::Vectors() const {
    std::vector<Vector3> vectors;
    vectors.reserve(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < size; ++i) {
        NrbfValue item = items->At(static_cast<std::size_t>(i));
        auto vector = NrbfVector3::From(item);
        if (!vector) throw NrbfError("item " + std::to_string(i) + " of a vector list is " + item.Describe());
        vectors.push_back(*vector);
    }
    return vectors;
}

std::vector<std::string> NrbfList::TypeArguments(std::string_view className) {
    std::vector<std::string> arguments;
    std::size_t open = className.find("[[");
    if (open == std::string_view::npos) return arguments;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = open; i < className.size(); ++i) {
        char c = className[i];
        if (c == '[') {
            ++depth;
            if (depth == 2) start = i + 1;
        } else if (c == ']') {
            if (depth == 2) arguments.emplace_back(className.substr(start, i - start));
            if (--depth == 0) break;
        }
    }
    return arguments;
}

std::string NrbfList::ClassName(const NrbfTypeInfo& elementType) {
    return std::string(kClassPrefix) + QualifiedName(elementType) + "]]";
}

NrbfTypeInfo NrbfList::TypeOf(const NrbfTypeInfo& elementType) {
    return NrbfTypeInfo::SystemClass(ClassName(elementType));
}

std::int32_t NrbfList::DefaultCapacity(std::size_t count) {
    if (count == 0) return 0;
    std::size_t capacity = 4;
    while (capacity < count) capacity *= 2;
    if (capacity > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw NrbfError("a list of " + std::to_string(count) + " items is too long for the format");
    return static_cast<std::int32_t>(capacity);
}

std::shared_ptr<NrbfClass> NrbfList::Make(const NrbfTypeInfo& elementType, std::vector<NrbfValue> values) {
    return Make(elementType, std::move(values), Shape{});
}

std::shared_ptr<NrbfClass> NrbfList::Make(const NrbfTypeInfo& elementType, std::vector<NrbfValue> values,
                                          const Shape& shape) {
    std::int32_t count = static_cast<std::int32_t>(values.size());
    std::int32_t capacity = shape.capacity.value_or(DefaultCapacity(values.size()));
    if (capacity < count)
        throw NrbfError("a list of " + std::to_string(count) + " items cannot have a capacity of " +
                        std::to_string(capacity));
    std::shared_ptr<NrbfArray> array;
    if (NrbfArray::IsRawElementType(elementType)) {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(static_cast<std::size_t>(capacity) * NrbfTypeInfo::PrimitiveSize(elementType.primitiveType));
        for (const NrbfValue& value : values) {
            if (value.PrimitiveType() != elementType.primitiveType)
                throw NrbfError("a list of " + elementType.ToString() + " cannot hold " + value.Describe());
            NrbfPrimitiveCodec::Encode(value, bytes);
        }
        bytes.resize(static_cast<std::size_t>(capacity) * NrbfTypeInfo::PrimitiveSize(elementType.primitiveType), 0);
        array = NrbfArray::MakeRaw(elementType.primitiveType, std::move(bytes));
    } else {
        values.resize(static_cast<std::size_t>(capacity), shape.padding);
        if (IsArrayType(elementType)) {
            array = std::make_shared<NrbfArray>(NrbfBinaryArrayType::Jagged, std::vector<std::int32_t>{capacity},
                                                std::vector<std::int32_t>{}, elementType);
            array->Elements() = std::move(values);
        } else {
            array = NrbfArray::Make(elementType, std::move(values));
        }
    }
    auto list = NrbfClass::Make(ClassName(elementType), "");
    list->Add("_items", ItemsType(elementType), array)
        .Add("_size", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Int32), count)
        .Add("_version", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Int32), shape.version.value_or(count));
    return list;
}

#define TARVISK_NRBF_INSTANTIATE(T) template std::vector<T> NrbfList::Primitives<T>() const;
TARVISK_NRBF_FOR_EACH_PRIMITIVE(TARVISK_NRBF_INSTANTIATE)
#undef TARVISK_NRBF_INSTANTIATE

} // namespace tarvisk::engine
