#pragma once

#include "engine/math/Color.h"

namespace tarvisk {

class IGeometryClickHandler;

// A drawn point, line or polygon that can be picked by tapping. Picking looks for it on the hit
// collider's node or its parents, so implementers are components of the drawn object's top node.
class IGeometryObject {
public:
    virtual ~IGeometryObject() = default;

    virtual void SetColor(engine::Color color) = 0;
    virtual engine::Color GetColor() const = 0;
    // Removes the drawing.
    virtual void Destroy() = 0;
    // The object was tapped: passes itself to the click handler, if one is set.
    virtual void OnGeometryObjectClick() = 0;
    // The one handler, not owned; null for none. It must outlive the object or be replaced first.
    virtual void SetClickHandler(IGeometryClickHandler* handler) = 0;
};

}  // namespace tarvisk
