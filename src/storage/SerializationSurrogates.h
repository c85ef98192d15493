#pragma once

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfTypeInfo.h"
#include "engine/nrbf/NrbfValue.h"

#include <memory>
#include <optional>
#include <string_view>

namespace tarvisk {

// The engine's value types in a work file: each is written as a value-type class record of 32-bit
// float members under the surrogate's class name, and read back from any class record that has
// those members as Single, whatever its name or library (older files carry the platform's own
// vector types). The layouts are built once and shared by every record written.
struct Vector2_SS {
    static constexpr std::string_view className = "Vector2_SS";
    static const std::shared_ptr<const engine::NrbfClassInfo>& Layout();
    static engine::NrbfTypeInfo Type();
    static engine::NrbfValue Write(engine::Vector2 value);
    static std::optional<engine::Vector2> Read(const engine::NrbfValue& value);
};

struct Vector3_SS {
    static constexpr std::string_view className = "Vector3_SS";
    static const std::shared_ptr<const engine::NrbfClassInfo>& Layout();
    static engine::NrbfTypeInfo Type();
    static engine::NrbfValue Write(engine::Vector3 value);
    static std::optional<engine::Vector3> Read(const engine::NrbfValue& value);
};

struct Vector4_SS {
    static constexpr std::string_view className = "Vector4_SS";
    static const std::shared_ptr<const engine::NrbfClassInfo>& Layout();
    static engine::NrbfTypeInfo Type();
    static engine::NrbfValue Write(engine::Vector4 value);
    static std::optional<engine::Vector4> Read(const engine::NrbfValue& value);
};

struct Color_SS {
    static constexpr std::string_view className = "Color_SS";
    static const std::shared_ptr<const engine::NrbfClassInfo>& Layout();
    static engine::NrbfTypeInfo Type();
    static engine::NrbfValue Write(engine::Color value);
    static std::optional<engine::Color> Read(const engine::NrbfValue& value);
};

struct Quaternion_SS {
    static constexpr std::string_view className = "Quaternion_SS";
    static const std::shared_ptr<const engine::NrbfClassInfo>& Layout();
    static engine::NrbfTypeInfo Type();
    static engine::NrbfValue Write(engine::Quaternion value);
    static std::optional<engine::Quaternion> Read(const engine::NrbfValue& value);
};

// The library under which the work file's own record classes, surrogates included, are written.
// Reading accepts any library.
struct WorkRecordLibrary {
    static constexpr std::string_view name = "Tarvisk, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
};

} // namespace tarvisk
