#include "engine/nrbf/NrbfValue.h"

#include "engine/nrbf/NrbfClass.h"

namespace tarvisk::engine {

NrbfDecimal::NrbfDecimal(std::string text) : text(std::make_shared<const std::string>(std::move(text))) {}

NrbfValue::NrbfValue(std::string text) : storage(std::make_shared<const std::string>(std::move(text))) {}

NrbfValue::NrbfValue(const char* text) : NrbfValue(std::string(text)) {}

NrbfValue::NrbfValue(std::shared_ptr<const std::string> text) {
    if (text) storage = std::move(text);
}

NrbfValue::NrbfValue(std::shared_ptr<NrbfClass> object) {
    if (object) storage = std::move(object);
}

NrbfValue::NrbfValue(std::shared_ptr<NrbfArray> array) {
    if (array) storage = std::move(array);
}

std::optional<NrbfPrimitiveType> NrbfValue::PrimitiveType() const {
    return std::visit(
        [](const auto& value) -> std::optional<NrbfPrimitiveType> {
            using T = std::decay_t<decltype(value)>;
            if constexpr (NrbfPrimitive<T>) return NrbfPrimitiveTypeOf<T>();
            else return std::nullopt;
        },
        storage);
}

const std::string& NrbfValue::AsString() const { return *SharedString(); }

const std::shared_ptr<const std::string>& NrbfValue::SharedString() const {
    if (const auto* text = std::get_if<std::shared_ptr<const std::string>>(&storage)) return *text;
    ThrowMismatch("string");
}

const std::shared_ptr<NrbfClass>& NrbfValue::AsClass() const {
    if (const auto* object = std::get_if<std::shared_ptr<NrbfClass>>(&storage)) return *object;
    ThrowMismatch("object");
}

const std::shared_ptr<NrbfArray>& NrbfValue::AsArray() const {
    if (const auto* array = std::get_if<std::shared_ptr<NrbfArray>>(&storage)) return *array;
    ThrowMismatch("array");
}

std::string NrbfValue::Describe() const {
    if (IsNull()) return "null";
    if (auto type = PrimitiveType()) return std::string(NrbfTypeInfo::PrimitiveName(*type));
    if (IsString()) return "string";
    if (IsClass()) return std::string(AsClass()->SimpleName()) + " object";
    return "array";
}

void NrbfValue::ThrowMismatch(std::string_view expected) const {
    throw NrbfError("expected " + std::string(expected) + ", found " + Describe());
}

} // namespace tarvisk::engine
