#pragma once

namespace tarvisk {

namespace engine {
class ObjectTemplates;
}

// The default looks of the implement's parts, from primitives:
// - "PinMarker": a sphere of markerDiameter with a PinMarker on it;
// - "CurtainObject": a unit box (scaled by its user) with a half-transparent material and a CurtainObject;
// - "Drawbar": a bar along the node's local Y axis, 2 long and 1 thick before scaling, turned so that its
//   local Y lies along the parent's forward axis.
// None of them has a collider, so the sections' rays pass through.
struct ImplementTemplates {
    static constexpr const char* drawbarName = "Drawbar";
    static constexpr float markerDiameter = 0.3f;

    static void RegisterTemplates(engine::ObjectTemplates& templates);
};

}  // namespace tarvisk
