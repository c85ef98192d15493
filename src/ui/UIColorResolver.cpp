#include "ui/UIColorResolver.h"

#include "engine/controls/Image.h"
#include "engine/scene/Material.h"
#include "engine/scene/MeshRenderer.h"

namespace tarvisk {

engine::Color UIColorResolver::ThemeColor(ThemeElement element) {
    using engine::Color;
    switch (element) {
    case ThemeElement::ImageColorPanelLegacy: return Color::FromBytes(111, 202, 127, 255);
    case ThemeElement::ImageColorPanel: return Color::FromBytes(223, 240, 208, 255);
    case ThemeElement::ImageColorDarkMain: return Color::FromBytes(131, 153, 96, 255);
    case ThemeElement::ImageColorLightSemitrans: return Color::FromBytes(229, 247, 201, 70);
    case ThemeElement::MaterialColorGrass: return Color::FromBytes(89, 99, 80, 191);
    case ThemeElement::MaterialColorBoundary: return Color::FromBytes(89, 99, 80, 255);
    case ThemeElement::ImageColorGreyish: return Color::FromBytes(148, 171, 154, 255);
    }
    return Color::white();
}

bool UIColorResolver::IsMaterialElement(ThemeElement element) {
    return element == ThemeElement::MaterialColorGrass || element == ThemeElement::MaterialColorBoundary;
}

UIColorResolver::UIColorResolver(ThemeElement property, engine::Image* image, engine::MeshRenderer* renderer)
    : property(property), image(image), renderer(renderer) {
    if (IsMaterialElement(property))
        ChangeMaterialColor(ThemeColor(property));
    else
        ChangeImageColor(ThemeColor(property));
}

void UIColorResolver::ChangeImageColor(engine::Color color) {
    if (image) image->SetColor(color);
}

void UIColorResolver::ChangeMaterialColor(engine::Color color) {
    if (renderer) renderer->material().SetColor(engine::Material::kColor, color);
}

}  // namespace tarvisk
