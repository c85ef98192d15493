#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <string>

namespace tarvisk {

class UIMarker;

// One named point of the work, shown as its name label on the map (through the screen's label
// manager, UIMarkerManager::self) or hidden. Main loop.
class PointObject {
public:
    PointObject() = default;
    PointObject(engine::Vector3 position, std::string name);
    ~PointObject();
    PointObject(const PointObject&) = delete;
    PointObject& operator=(const PointObject&) = delete;

    // Hidden: a label with the name at the position; shown (also while the screen has no labels).
    void Show();
    // Shown: the label goes; hidden.
    void Hide();
    void SetColor(engine::Color clr);
    void SetName(const std::string& text);
    void SetPosition(engine::Vector3 newPos);

    engine::Vector3 position;
    std::string name;
    bool state = false;
    UIMarker* marker = nullptr;
};

}  // namespace tarvisk
