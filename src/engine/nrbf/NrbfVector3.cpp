#include "engine/nrbf/NrbfVector3.h"

namespace tarvisk::engine {

std::shared_ptr<const NrbfClassInfo> NrbfVector3::Layout(std::string className, std::string libraryName) {
    NrbfTypeInfo single = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single);
    return std::make_shared<const NrbfClassInfo>(
        NrbfClassInfo{std::move(className), std::move(libraryName), {{"x", single}, {"y", single}, {"z", single}}});
}

NrbfValue NrbfVector3::Make(Vector3 v, const std::shared_ptr<const NrbfClassInfo>& layout) {
    return std::make_shared<NrbfClass>(layout, std::vector<NrbfValue>{v.x, v.y, v.z}, true);
}

NrbfTypeInfo NrbfVector3::TypeOf(const NrbfClassInfo& layout) {
    if (layout.IsSystemClass()) return NrbfTypeInfo::SystemClass(layout.name);
    return NrbfTypeInfo::Class(layout.name, layout.libraryName);
}

std::shared_ptr<NrbfClass> NrbfVector3::MakeList(std::span<const Vector3> points,
                                                 const std::shared_ptr<const NrbfClassInfo>& layout,
                                                 NrbfList::Shape shape) {
    std::vector<NrbfValue> items;
    items.reserve(points.size());
    for (Vector3 p : points) items.push_back(Make(p, layout));
    shape.padding = Make({}, layout);
    return NrbfList::Make(TypeOf(*layout), std::move(items), shape);
}

std::optional<Vector3> NrbfVector3::From(const NrbfClass& object) {
    const NrbfValue* x = object.Find("x");
    const NrbfValue* y = object.Find("y");
    const NrbfValue* z = object.Find("z");
    if (!x || !y || !z) return std::nullopt;
    const float* fx = x->TryGet<float>();
    const float* fy = y->TryGet<float>();
    const float* fz = z->TryGet<float>();
    if (!fx || !fy || !fz) return std::nullopt;
    return Vector3(*fx, *fy, *fz);
}

std::optional<Vector3> NrbfVector3::From(const NrbfValue& value) {
    if (!value.IsClass()) return std::nullopt;
    return From(*value.AsClass());
}

} // namespace tarvisk::engine
