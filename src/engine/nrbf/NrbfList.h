#pragma once

#include "engine/math/Vector3.h"
#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfTypeInfo.h"
#include "engine/nrbf/NrbfValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::engine {

// The core library's generic list, System.Collections.Generic.List`1: a system class with members
// `_items` (an array whose length is the list's capacity), `_size` (the number of items) and
// `_version`. Reading gives the first `_size` slots; Make builds a list the way .NET writes one.
class NrbfList {
public:
    static constexpr std::string_view kClassPrefix = "System.Collections.Generic.List`1[[";
    static constexpr std::string_view kCoreLibrary =
        "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

    static bool IsList(const NrbfClass& object);
    // Throws NrbfError unless `object` is a list with an `_items` array and 0 <= `_size` <= its length.
    explicit NrbfList(const NrbfClass& object);

    std::int32_t Size() const { return size; }
    NrbfValue At(std::int32_t index) const;
    std::vector<NrbfValue> Items() const;
    // Items of a list of T (a primitive type).
    template <NrbfPrimitive T>
    std::vector<T> Primitives() const;
    // Items of a list of 3D vectors (any class with Single members x, y, z).
    std::vector<Vector3> Vectors() const;
    const std::shared_ptr<NrbfArray>& ItemsArray() const { return items; }

    // The type arguments of a generic class name, split at the top bracket level, each with its
    // library: "List`1[[A, LibA]]" gives {"A, LibA"}; a name without arguments gives none.
    static std::vector<std::string> TypeArguments(std::string_view className);

    struct Shape {
        // Length of `_items`; by default what adding the items one by one to a new list leaves
        // (0, then 4, doubling).
        std::optional<std::int32_t> capacity;
        // By default the number of items (one change per item added).
        std::optional<std::int32_t> version;
        // Fills the slots past the items: null for classes; a struct list needs its zero value here.
        NrbfValue padding;
    };
    // A list of items of `elementType`: its class name, the `_items` array and its type as .NET
    // writes them.
    static std::shared_ptr<NrbfClass> Make(const NrbfTypeInfo& elementType, std::vector<NrbfValue> items,
                                           const Shape& shape);
    static std::shared_ptr<NrbfClass> Make(const NrbfTypeInfo& elementType, std::vector<NrbfValue> items);
    // The list class name for elements of `elementType`, and the declared type of a member holding
    // such a list.
    static std::string ClassName(const NrbfTypeInfo& elementType);
    static NrbfTypeInfo TypeOf(const NrbfTypeInfo& elementType);
    static std::int32_t DefaultCapacity(std::size_t count);

private:
    std::shared_ptr<NrbfArray> items;
    std::int32_t size = 0;
};

} // namespace tarvisk::engine
