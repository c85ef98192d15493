#include <gtest/gtest.h>

#include "engine/controls/ControlTree.h"
#include "engine/controls/Image.h"
#include "engine/scene/Material.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "ui/UIColorResolver.h"

#include <memory>

namespace tarvisk {
namespace {

using engine::Color;
using Element = UIColorResolver::ThemeElement;

TEST(UIColorResolverTest, PaintsTheThemeColourOnTheImageOrTheOwnMaterialByElement) {
    struct Case {
        Element element;
        std::int32_t value;
        Color color;
        bool material;
    };
    const Case cases[] = {
        {Element::ImageColorPanelLegacy, 0, Color::FromBytes(111, 202, 127, 255), false},
        {Element::ImageColorPanel, 1, Color::FromBytes(223, 240, 208, 255), false},
        {Element::ImageColorDarkMain, 2, Color::FromBytes(131, 153, 96, 255), false},
        {Element::ImageColorLightSemitrans, 3, Color::FromBytes(229, 247, 201, 70), false},
        {Element::MaterialColorGrass, 4, Color::FromBytes(89, 99, 80, 191), true},
        {Element::MaterialColorBoundary, 5, Color::FromBytes(89, 99, 80, 255), true},
        {Element::ImageColorGreyish, 6, Color::FromBytes(148, 171, 154, 255), false},
    };
    engine::ControlTree tree;
    engine::Scene scene;
    auto shared = std::make_shared<engine::Material>("Shared", Color::red());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(static_cast<std::int32_t>(c.element), c.value);
        EXPECT_EQ(UIColorResolver::ThemeColor(c.element), c.color);

        auto& image = tree.root().Add<engine::Image>("Image" + std::to_string(c.value));
        auto& renderer = scene.CreateNode("Mesh").AddComponent<engine::MeshRenderer>(shared);
        // Both parts present: only the element's own kind is painted.
        UIColorResolver both(c.element, &image, &renderer);
        EXPECT_EQ(image.color(), c.material ? Color::white() : c.color);
        EXPECT_EQ(renderer.sharedMaterial()->color(), c.material ? c.color : Color::red());
        // A missing part is skipped.
        UIColorResolver none(c.element, nullptr, nullptr);
    }
    EXPECT_EQ(shared->color(), Color::red()) << "the shared material is never changed";
}

}  // namespace
}  // namespace tarvisk
