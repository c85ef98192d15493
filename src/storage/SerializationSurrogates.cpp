#include "storage/SerializationSurrogates.h"

#include <array>
#include <string>
#include <vector>

namespace tarvisk {

using engine::NrbfClass;
using engine::NrbfClassInfo;
using engine::NrbfPrimitiveType;
using engine::NrbfTypeInfo;
using engine::NrbfValue;

namespace {

template <std::size_t N>
std::shared_ptr<const NrbfClassInfo> MakeLayout(std::string_view className, const std::array<const char*, N>& members) {
    auto info = std::make_shared<NrbfClassInfo>();
    info->name = std::string(className);
    info->libraryName = std::string(WorkRecordLibrary::name);
    for (const char* member : members) info->members.push_back({member, NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single)});
    return info;
}

template <std::size_t N>
NrbfValue MakeRecord(const std::shared_ptr<const NrbfClassInfo>& layout, const std::array<float, N>& values) {
    return std::make_shared<NrbfClass>(layout, std::vector<NrbfValue>(values.begin(), values.end()), true);
}

// The named Single members of any class record; nothing when one is missing or of another type.
template <std::size_t N>
std::optional<std::array<float, N>> ReadRecord(const NrbfValue& value, const std::array<const char*, N>& members) {
    if (!value.IsClass()) return std::nullopt;
    const NrbfClass& record = *value.AsClass();
    std::array<float, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        const NrbfValue* member = record.Find(members[i]);
        const float* f = member ? member->TryGet<float>() : nullptr;
        if (!f) return std::nullopt;
        values[i] = *f;
    }
    return values;
}

NrbfTypeInfo TypeOf(std::string_view className) {
    return NrbfTypeInfo::Class(std::string(className), std::string(WorkRecordLibrary::name));
}

constexpr std::array<const char*, 2> kXy{"x", "y"};
constexpr std::array<const char*, 3> kXyz{"x", "y", "z"};
constexpr std::array<const char*, 4> kXyzw{"x", "y", "z", "w"};
constexpr std::array<const char*, 4> kRgba{"r", "g", "b", "a"};

} // namespace

const std::shared_ptr<const NrbfClassInfo>& Vector2_SS::Layout() {
    static const auto layout = MakeLayout(className, kXy);
    return layout;
}
NrbfTypeInfo Vector2_SS::Type() { return TypeOf(className); }
NrbfValue Vector2_SS::Write(engine::Vector2 v) { return MakeRecord<2>(Layout(), {v.x, v.y}); }
std::optional<engine::Vector2> Vector2_SS::Read(const NrbfValue& value) {
    auto f = ReadRecord(value, kXy);
    if (!f) return std::nullopt;
    return engine::Vector2((*f)[0], (*f)[1]);
}

const std::shared_ptr<const NrbfClassInfo>& Vector3_SS::Layout() {
    static const auto layout = MakeLayout(className, kXyz);
    return layout;
}
NrbfTypeInfo Vector3_SS::Type() { return TypeOf(className); }
NrbfValue Vector3_SS::Write(engine::Vector3 v) { return MakeRecord<3>(Layout(), {v.x, v.y, v.z}); }
std::optional<engine::Vector3> Vector3_SS::Read(const NrbfValue& value) {
    auto f = ReadRecord(value, kXyz);
    if (!f) return std::nullopt;
    return engine::Vector3((*f)[0], (*f)[1], (*f)[2]);
}

const std::shared_ptr<const NrbfClassInfo>& Vector4_SS::Layout() {
    static const auto layout = MakeLayout(className, kXyzw);
    return layout;
}
NrbfTypeInfo Vector4_SS::Type() { return TypeOf(className); }
NrbfValue Vector4_SS::Write(engine::Vector4 v) { return MakeRecord<4>(Layout(), {v.x, v.y, v.z, v.w}); }
std::optional<engine::Vector4> Vector4_SS::Read(const NrbfValue& value) {
    auto f = ReadRecord(value, kXyzw);
    if (!f) return std::nullopt;
    return engine::Vector4((*f)[0], (*f)[1], (*f)[2], (*f)[3]);
}

const std::shared_ptr<const NrbfClassInfo>& Color_SS::Layout() {
    static const auto layout = MakeLayout(className, kRgba);
    return layout;
}
NrbfTypeInfo Color_SS::Type() { return TypeOf(className); }
NrbfValue Color_SS::Write(engine::Color c) { return MakeRecord<4>(Layout(), {c.r, c.g, c.b, c.a}); }
std::optional<engine::Color> Color_SS::Read(const NrbfValue& value) {
    auto f = ReadRecord(value, kRgba);
    if (!f) return std::nullopt;
    return engine::Color((*f)[0], (*f)[1], (*f)[2], (*f)[3]);
}

const std::shared_ptr<const NrbfClassInfo>& Quaternion_SS::Layout() {
    static const auto layout = MakeLayout(className, kXyzw);
    return layout;
}
NrbfTypeInfo Quaternion_SS::Type() { return TypeOf(className); }
NrbfValue Quaternion_SS::Write(engine::Quaternion q) { return MakeRecord<4>(Layout(), {q.x, q.y, q.z, q.w}); }
std::optional<engine::Quaternion> Quaternion_SS::Read(const NrbfValue& value) {
    auto f = ReadRecord(value, kXyzw);
    if (!f) return std::nullopt;
    return engine::Quaternion((*f)[0], (*f)[1], (*f)[2], (*f)[3]);
}

} // namespace tarvisk
