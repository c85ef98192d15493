#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace tarvisk {

namespace engine {
class Control;
class Image;
class Panel;
class Scene;
class Text;
}  // namespace engine

// A flat label pinned to a world position (a point's or a line's name, a path number, the A and B of a
// line being recorded). Its bottom centre sits on the point as the main camera projects it.
//
// Controls, made by BuildTemplate under the label area: a Panel (the label's own rectangle, named by
// the caller) with the Image "Background" (tinted by SetColor) and the Text "Text". The core places
// all three: they share one rectangle in canvas units, which the front end draws as it is.
//
// Main loop only. The label does not own its controls; UIMarkerManager destroys them with the label.
class UIMarker {
public:
    static constexpr const char* templateName = "UIMarker";
    static constexpr float defaultHeight = 28.0f;  // user-interface units
    // Beyond this depth behind the camera the label hides; nearer, it is shown even though behind.
    static constexpr float hideBehindDistance = 10.0f;  // metres

    // The label's controls: the panel `name` under `parent` with its background and text.
    static engine::Panel& BuildTemplate(engine::Control& parent, const std::string& name);

    // ownRect: a subtree made by BuildTemplate. The scene gives the main camera; both must outlive the label.
    UIMarker(engine::Panel& ownRect, const engine::Scene& scene);

    void Init(engine::Control& canvasRect, engine::Vector3 targetPos, const std::string& text);
    void SetDetails(engine::Control& canvasRect, engine::Vector3 targetPos, const std::string& text);
    // Hides the label when its point is more than hideBehindDistance behind the camera; otherwise shows
    // it with its bottom centre on the projected point.
    void UpdatePosition();
    // Depth of the point in front of the main camera, metres (negative behind it); 0 without a camera.
    float GetCameraDistance() const;
    engine::Panel& GetTransform() const { return *ownRectTransform; }
    const std::string& GetText() const;
    // The width follows the text's length.
    void SetText(const std::string& text);
    void SetColor(engine::Color clr);
    // Re-pins the label.
    void SetPosition(engine::Vector3 newPos);
    // Height in user-interface units; the width stays.
    void SetHeight(float height);
    // Nearer first: negative when this label is nearer the camera than `other`.
    int CompareTo(const UIMarker& other) const;

    engine::Text* markerText = nullptr;
    engine::Image* markerImage = nullptr;
    engine::Control* canvasRect = nullptr;
    engine::Panel* ownRectTransform = nullptr;
    engine::Vector3 targetPos;

private:
    void SetSize(float width, float height);

    const engine::Scene& scene;
    float width = 0.0f;
    float height = defaultHeight;
};

}  // namespace tarvisk
