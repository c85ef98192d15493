#include "engine/nrbf/NrbfClass.h"

#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfPrimitiveCodec.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfVector3.h"

namespace tarvisk::engine {

std::string_view NrbfClassInfo::SimpleName() const {
    std::string_view simple = name;
    simple = simple.substr(0, simple.find('['));
    std::size_t cut = simple.find_last_of(".+");
    return cut == std::string_view::npos ? simple : simple.substr(cut + 1);
}

int NrbfClassInfo::IndexOf(std::string_view member) const {
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].name == member) return static_cast<int>(i);
    return -1;
}

NrbfClass::NrbfClass(std::shared_ptr<const NrbfClassInfo> info, std::vector<NrbfValue> values, bool isValueType)
    : info(std::move(info)), values(std::move(values)), valueType(isValueType) {
    if (!this->info) throw NrbfError("a class object needs a layout");
    if (this->values.size() != this->info->members.size())
        throw NrbfError(this->info->name + " has " + std::to_string(this->info->members.size()) + " members but " +
                        std::to_string(this->values.size()) + " values");
}

NrbfClass::NrbfClass(std::shared_ptr<const NrbfClassInfo> info, bool isValueType)
    : NrbfClass(info, std::vector<NrbfValue>(info ? info->members.size() : 0), isValueType) {}

NrbfClass::NrbfClass(std::string name, std::string libraryName, bool isValueType)
    : info(std::make_shared<const NrbfClassInfo>(NrbfClassInfo{std::move(name), std::move(libraryName), {}})),
      valueType(isValueType) {}

std::shared_ptr<NrbfClass> NrbfClass::Make(std::string name, std::string libraryName, bool isValueType) {
    return std::make_shared<NrbfClass>(std::move(name), std::move(libraryName), isValueType);
}

NrbfClass& NrbfClass::Add(std::string name, NrbfTypeInfo type, NrbfValue value) {
    auto grown = std::make_shared<NrbfClassInfo>(*info);
    grown->members.push_back({std::move(name), std::move(type)});
    info = std::move(grown);
    values.push_back(std::move(value));
    return *this;
}

const NrbfValue* NrbfClass::Find(std::string_view member) const {
    int index = info->IndexOf(member);
    return index < 0 ? nullptr : &values[static_cast<std::size_t>(index)];
}

NrbfValue* NrbfClass::Find(std::string_view member) {
    int index = info->IndexOf(member);
    return index < 0 ? nullptr : &values[static_cast<std::size_t>(index)];
}

void NrbfClass::Fail(std::string_view member, std::string_view problem) const {
    throw NrbfError("member " + std::string(member) + " of " + std::string(SimpleName()) + ": " + std::string(problem));
}

template <NrbfPrimitive T>
T NrbfClass::Get(std::string_view member, T initial) const {
    const NrbfValue* value = Find(member);
    if (!value) return initial;
    if (const T* primitive = value->TryGet<T>()) return *primitive;
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t>) {
        // An enumeration field: a struct whose only member is the underlying integer.
        if (value->IsClass()) {
            const NrbfClass& wrapper = *value->AsClass();
            if (wrapper.MemberCount() == 1 && wrapper.Info().members[0].name == "value__")
                if (const T* primitive = wrapper.Values()[0].TryGet<T>()) return *primitive;
        }
    }
    Fail(member, "expected " + std::string(NrbfTypeInfo::PrimitiveName(NrbfPrimitiveTypeOf<T>())) + ", found " +
                     value->Describe());
}

std::optional<std::string> NrbfClass::GetString(std::string_view member, std::optional<std::string> initial) const {
    const NrbfValue* value = Find(member);
    if (!value) return initial;
    if (value->IsNull()) return std::nullopt;
    if (!value->IsString()) Fail(member, "expected a string, found " + value->Describe());
    return value->AsString();
}

std::shared_ptr<NrbfClass> NrbfClass::GetClass(std::string_view member) const {
    const NrbfValue* value = Find(member);
    if (!value || value->IsNull()) return nullptr;
    if (!value->IsClass()) Fail(member, "expected an object, found " + value->Describe());
    return value->AsClass();
}

std::shared_ptr<NrbfArray> NrbfClass::GetArray(std::string_view member) const {
    const NrbfValue* value = Find(member);
    if (!value || value->IsNull()) return nullptr;
    if (!value->IsArray()) Fail(member, "expected an array, found " + value->Describe());
    return value->AsArray();
}

std::optional<NrbfList> NrbfClass::GetList(std::string_view member) const {
    std::shared_ptr<NrbfClass> object = GetClass(member);
    if (!object) return std::nullopt;
    if (!NrbfList::IsList(*object)) Fail(member, "expected a list, found " + object->Name());
    try {
        return NrbfList(*object);
    } catch (const NrbfError& error) {
        Fail(member, error.what());
    }
}

Vector3 NrbfClass::GetVector3(std::string_view member, Vector3 initial) const {
    const NrbfValue* value = Find(member);
    if (!value) return initial;
    if (auto vector = NrbfVector3::From(*value)) return *vector;
    Fail(member, "expected a 3D vector, found " + value->Describe());
}

template <NrbfPrimitive T>
std::optional<std::vector<T>> NrbfClass::GetPrimitives(std::string_view member) const {
    const NrbfValue* value = Find(member);
    if (!value || value->IsNull()) return std::nullopt;
    try {
        if (value->IsArray()) return value->AsArray()->Primitives<T>();
        if (value->IsClass() && NrbfList::IsList(*value->AsClass())) return NrbfList(*value->AsClass()).Primitives<T>();
    } catch (const NrbfError& error) {
        Fail(member, error.what());
    }
    Fail(member, "expected an array or a list, found " + value->Describe());
}

#define TARVISK_NRBF_INSTANTIATE(T)                                                                                  \
    template T NrbfClass::Get<T>(std::string_view, T) const;                                                        \
    template std::optional<std::vector<T>> NrbfClass::GetPrimitives<T>(std::string_view) const;
TARVISK_NRBF_FOR_EACH_PRIMITIVE(TARVISK_NRBF_INSTANTIATE)
#undef TARVISK_NRBF_INSTANTIATE

} // namespace tarvisk::engine
