#pragma once

#include "engine/math/Color.h"

#include <cstdint>

namespace tarvisk {

namespace engine {
class Image;
class MeshRenderer;
}  // namespace engine

// Paints an object in a colour of the theme when it is made: image elements go to its image's colour,
// material elements to its renderer's own material colour "_Color"; either only when the object has
// that part. Main loop.
class UIColorResolver {
public:
    enum class ThemeElement : std::int32_t {
        ImageColorPanelLegacy = 0,
        ImageColorPanel = 1,
        ImageColorDarkMain = 2,
        ImageColorLightSemitrans = 3,
        MaterialColorGrass = 4,
        MaterialColorBoundary = 5,
        ImageColorGreyish = 6,
    };

    static engine::Color ThemeColor(ThemeElement element);
    static bool IsMaterialElement(ThemeElement element);

    // `image` and `renderer` may be null; those given must outlive this object.
    UIColorResolver(ThemeElement property, engine::Image* image, engine::MeshRenderer* renderer = nullptr);

    void ChangeImageColor(engine::Color color);
    void ChangeMaterialColor(engine::Color color);

    ThemeElement property;
    engine::Image* image;
    engine::MeshRenderer* renderer;
};

}  // namespace tarvisk
