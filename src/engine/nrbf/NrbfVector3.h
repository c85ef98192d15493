#pragma once

#include "engine/math/Vector3.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfTypeInfo.h"
#include "engine/nrbf/NrbfValue.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tarvisk::engine {

// A 3D vector in a stream: a value-type class record with the Single members x, y, z. Writers name
// the class differently (the platform's own vector type, a surrogate with a suffix, any library), so
// reading goes by the members alone.
class NrbfVector3 {
public:
    // The layout to share between all vectors of one class.
    static std::shared_ptr<const NrbfClassInfo> Layout(std::string className, std::string libraryName);
    static NrbfValue Make(Vector3 v, const std::shared_ptr<const NrbfClassInfo>& layout);
    // The declared type of a member holding such a vector.
    static NrbfTypeInfo TypeOf(const NrbfClassInfo& layout);
    // A generic list of vectors, its spare capacity filled with zero vectors as .NET leaves it.
    static std::shared_ptr<NrbfClass> MakeList(std::span<const Vector3> points,
                                               const std::shared_ptr<const NrbfClassInfo>& layout,
                                               NrbfList::Shape shape = {});

    // Nothing unless `object` has Single members x, y and z (other members are ignored).
    static std::optional<Vector3> From(const NrbfClass& object);
    static std::optional<Vector3> From(const NrbfValue& value);
};

} // namespace tarvisk::engine
