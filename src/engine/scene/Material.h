#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/scene/RgbaImage.h"

namespace tarvisk::engine {

// Drawing parameters shared by renderers. Colour properties are named ("_Color" is the main colour).
class Material {
public:
    static constexpr const char* kColor = "_Color";

    Material() = default;
    explicit Material(std::string name, Color color = Color::white()) : name(std::move(name)) { SetColor(color); }

    // An own copy that can be changed without touching the original.
    static std::shared_ptr<Material> Instantiate(const Material& m) { return std::make_shared<Material>(m); }

    Color color() const { return GetColor(kColor); }
    void SetColor(Color c) { SetColor(kColor, c); }
    Color GetColor(const std::string& property) const {
        auto it = colors_.find(property);
        return it == colors_.end() ? Color::white() : it->second;
    }
    void SetColor(const std::string& property, Color c) {
        colors_[property] = c;
        ++version;
    }
    bool HasProperty(const std::string& property) const { return colors_.count(property) != 0; }

    std::string name;
    // Name of the shader or look the front end should use ("Unlit", "Lit", "Texture" ...).
    std::string shader = "Unlit";
    std::string texture;
    // A picture drawn over the mesh by its uvs (u east, v from the top row down), tinted by the main
    // colour; the front end uploads it once per image object, so a new picture is a new object.
    std::shared_ptr<const RgbaImage> image;
    unsigned version = 0;

private:
    std::map<std::string, Color> colors_;
};

}  // namespace tarvisk::engine
