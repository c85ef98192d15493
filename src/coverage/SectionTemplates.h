#pragma once

#include "engine/controls/Text.h"
#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Control;
class ObjectTemplates;
class Panel;
}  // namespace engine

// A text shown in the 3D world at its node, facing the viewer; the front end draws it.
class SectionLabel : public engine::Component {
public:
    engine::Text label{"Text"};
};

// The default looks of a section on the implement and of its row on the settings screen.
struct SectionTemplates {
    static constexpr const char* sectionObjectName = "SectionObject";
    static constexpr const char* sectionConfigName = "SectionConfig";

    // Block size before the section's width scale: 1 m across, flat, a little deep.
    static constexpr float blockHeight = 0.05f;
    static constexpr float blockDepth = 0.25f;
    static constexpr float sideThickness = 0.02f;

    static constexpr float rowWidth = 300.0f;
    static constexpr float rowHeight = 40.0f;
    static constexpr float titleWidth = 80.0f;

    // "SectionObject": a node with the children "MainBlock", "SideBlock1" (left face), "SideBlock2"
    // (right face), "Canvas" holding the id label "Canvas/Text", and the SectionObject behaviour.
    static void RegisterTemplate(engine::ObjectTemplates& templates);

    // "SectionConfig": a panel with the Text "Text" (the title) and the decimal InputField "InputField",
    // laid out in its own rectangle at the parent's top-left corner. Several rows under one parent are
    // named "SectionConfig", "SectionConfig1", "SectionConfig2" … (first free name).
    static engine::Panel& BuildSectionConfig(engine::Control& parent);
};

}  // namespace tarvisk
