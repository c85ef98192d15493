#pragma once

#include "engine/math/Vector3.h"
#include "engine/nrbf/NrbfTypeInfo.h"
#include "engine/nrbf/NrbfValue.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::engine {

class NrbfArray;
class NrbfList;

struct NrbfMemberInfo {
    std::string name;
    NrbfTypeInfo type;

    bool operator==(const NrbfMemberInfo&) const = default;
};

// A class's layout as the stream declares it; every object of the class in a stream shares one.
struct NrbfClassInfo {
    std::string name;        // as written: namespace, nesting and generic arguments included
    std::string libraryName; // empty for a class of the core library (a system class)
    std::vector<NrbfMemberInfo> members;

    bool IsSystemClass() const { return libraryName.empty(); }
    // The name without namespace, enclosing classes and generic arguments: "WorkData" for
    // "Legacy.WorkData", "List`1" for a generic list. Writers differ in namespaces, not in these.
    std::string_view SimpleName() const;
    // Position of a member, -1 when the class has none of that name.
    int IndexOf(std::string_view member) const;

    bool operator==(const NrbfClassInfo&) const = default;
};

// An object of a class: its layout and one value per member, in member order. A value-type object
// (a struct such as a vector) is written in place wherever it occurs; any other object is written
// once and referenced.
class NrbfClass {
public:
    NrbfClass(std::shared_ptr<const NrbfClassInfo> info, std::vector<NrbfValue> values, bool isValueType = false);
    // An object with every member null.
    explicit NrbfClass(std::shared_ptr<const NrbfClassInfo> info, bool isValueType = false);
    // An object with no members yet, for Add.
    NrbfClass(std::string name, std::string libraryName, bool isValueType = false);

    static std::shared_ptr<NrbfClass> Make(std::string name, std::string libraryName, bool isValueType = false);

    // Appends a member (the layout is copied when other objects share it).
    NrbfClass& Add(std::string name, NrbfTypeInfo type, NrbfValue value);

    const NrbfClassInfo& Info() const { return *info; }
    const std::shared_ptr<const NrbfClassInfo>& SharedInfo() const { return info; }
    const std::string& Name() const { return info->name; }
    std::string_view SimpleName() const { return info->SimpleName(); }
    const std::string& LibraryName() const { return info->libraryName; }
    bool IsValueType() const { return valueType; }

    std::size_t MemberCount() const { return values.size(); }
    const std::vector<NrbfValue>& Values() const { return values; }
    std::vector<NrbfValue>& Values() { return values; }
    // The member's value; nullptr when the class has no member of that name.
    const NrbfValue* Find(std::string_view member) const;
    NrbfValue* Find(std::string_view member);

    // Typed reads for tolerant loading. A member the object does not have yields `initial`; a member
    // of another type means a damaged file and is an NrbfError. Integer reads also take an
    // enumeration written as a class with a single `value__` member.
    template <NrbfPrimitive T>
    T Get(std::string_view member, T initial) const;
    // A null string member reads as nothing.
    std::optional<std::string> GetString(std::string_view member, std::optional<std::string> initial = {}) const;
    // A missing or null member reads as nullptr.
    std::shared_ptr<NrbfClass> GetClass(std::string_view member) const;
    std::shared_ptr<NrbfArray> GetArray(std::string_view member) const;
    // A missing or null member reads as nothing; anything else must be a well-formed generic list.
    std::optional<NrbfList> GetList(std::string_view member) const;
    // A 3D vector: any class with Single members x, y, z.
    Vector3 GetVector3(std::string_view member, Vector3 initial) const;
    // A primitive array of T, or a generic list of T; a missing or null member reads as nothing.
    template <NrbfPrimitive T>
    std::optional<std::vector<T>> GetPrimitives(std::string_view member) const;

    // "member `name` of WorkData: <problem>", as an NrbfError.
    [[noreturn]] void Fail(std::string_view member, std::string_view problem) const;

private:
    std::shared_ptr<const NrbfClassInfo> info;
    std::vector<NrbfValue> values;
    bool valueType = false;
};

} // namespace tarvisk::engine
