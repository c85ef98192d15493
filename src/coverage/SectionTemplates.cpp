#include "coverage/SectionTemplates.h"

#include <memory>
#include <string>

#include "coverage/SectionObject.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/scene/Material.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Primitives.h"
#include "engine/scene/Scene.h"

namespace tarvisk {

using namespace engine;

namespace {

Node& Block(Scene& scene, Node& parent, const char* name, Vector3 size, Vector3 at, Color color) {
    Node& n = scene.CreateNode(name, &parent);
    n.SetLocalPosition(at);
    n.AddComponent<MeshFilter>(Primitives::Box(size));
    n.AddComponent<MeshRenderer>(std::make_shared<Material>(std::string("Section") + name, color));
    return n;
}

}  // namespace

void SectionTemplates::RegisterTemplate(ObjectTemplates& templates) {
    templates.Register(sectionObjectName, [](Scene& scene, Node& parent) -> Node& {
        Node& root = scene.CreateNode(sectionObjectName, &parent);
        const float halfHeight = blockHeight / 2;
        Block(scene, root, "MainBlock", {1.0f, blockHeight, blockDepth}, {0, halfHeight, 0}, SectionObject::OnColor);
        // The side faces mark where one section ends and the next begins.
        Block(scene, root, "SideBlock1", {sideThickness, blockHeight * 1.2f, blockDepth},
              {-0.5f + sideThickness / 2, halfHeight, 0}, SectionObject::SideColor);
        Block(scene, root, "SideBlock2", {sideThickness, blockHeight * 1.2f, blockDepth},
              {0.5f - sideThickness / 2, halfHeight, 0}, SectionObject::SideColor);
        Node& canvas = scene.CreateNode("Canvas", &root);
        canvas.SetLocalPosition({0, blockHeight + 0.01f, 0});
        Node& text = scene.CreateNode("Text", &canvas);
        text.AddComponent<SectionLabel>();
        // Last, so that it finds its parts when it wakes.
        root.AddComponent<SectionObject>();
        return root;
    });
}

Panel& SectionTemplates::BuildSectionConfig(Control& parent) {
    std::string name = sectionConfigName;
    for (int i = 1; parent.FindChild(name); ++i) name = sectionConfigName + std::to_string(i);
    Panel& row = parent.Add<Panel>(name);
    const Rect at = parent.rect();
    row.SetRect({at.x, at.y, rowWidth, rowHeight});
    Text& title = row.Add<Text>("Text");
    title.SetRect({at.x, at.y, titleWidth, rowHeight});
    InputField& input = row.Add<InputField>("InputField", InputField::ContentType::Decimal);
    input.SetRect({at.x + titleWidth, at.y, rowWidth - titleWidth, rowHeight});
    return row;
}

}  // namespace tarvisk
