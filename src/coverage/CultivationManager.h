#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "storage/SerializableCultivationObject.h"

namespace tarvisk {

class Actuator;
class CultivationObject;
class Vehicle;

// The coverage record. While recording is on, every time both implement edges have moved distLimit it
// lays a strip from the previous edge line to the current one over the parts of the current line that
// are still workable (over a "FieldBoundary" surface, under no "Cultivation" or "ExcludedArea" one),
// so overlaps are neither drawn nor counted twice. The strips are "Cultivation" surfaces themselves,
// which is how the sections see what is done. The record is split into passes whenever the implement,
// after working well, runs mostly over done or unworkable ground.
//
// A jump of the vehicle (a teleport, or the first sample after an outage, which the work controller
// turns into one) is not travel: the strip restarts at the edges after the jump and nothing is laid
// across it.
//
// Main loop only, apart from GetCultivationStatus.
class CultivationManager : public engine::Behaviour {
public:
    using Vector3 = engine::Vector3;

    static constexpr float areaPointY = 0.05f;
    static constexpr float distLimit = 0.3f;
    static constexpr int overlapPrecisionPoints = 100;
    static constexpr float restartLowLimit = 0.25f;
    static constexpr float restartHighLimit = 0.75f;
    // The workable test casts from above every surface.
    static constexpr float rayHeight = 10.0f;
    // Halvings that place a crossing between two edge lines: 0.36 m of travel to under 6 mm.
    static constexpr int crossingSteps = 6;

    // Source of the edges and the real position; may be missing (a viewed work records nothing).
    Actuator* actuator = nullptr;
    // Its jump count tells a jump from travel; without a vehicle every movement is travel.
    Vehicle* vehicle = nullptr;

    float workEfficacy = 0.0f;
    std::vector<CultivationObject*> cultivationList;
    // [0] right edge, [1] left edge, at areaPointY.
    std::array<Vector3, 2> prevEdges{};
    // (x, z, receiver height).
    Vector3 prevRealPos;
    bool canRestart = false;
    std::atomic<bool> cultivateActive{false};

    void StartCultivation();
    void StopCultivation();
    void RestartCultivation();
    bool GetCultivationStatus() const { return cultivateActive.load(); }
    float GetCultivatedArea() const;
    float GetWorkEfficiency() const { return workEfficacy; }
    // Centre lines of every pass that has one, leaving out the pass being recorded.
    std::vector<std::vector<Vector3>> GetFinishedPaths() const;
    void RemoveTotalCultivation();
    void FlushData();
    // The passes as FlushData left them.
    std::vector<SerializableCultivationObject> SerializeCultivationObjects() const;
    void DeserializeCultivationObjects(const std::vector<SerializableCultivationObject>& list);

    // One frame of recording with the implement's edges and real position and the vehicle's jump
    // count (Update passes the live ones).
    void RecordStep(Vector3 rightEdge, Vector3 leftEdge, Vector3 realPos, std::uint64_t jumpCount);
    void Update() override;

    // True when a vertical ray through (x, z) is over field still to be worked.
    bool IsWorkable(float x, float z) const;

private:
    void UpdateArea(const std::array<Vector3, 2>& newEdges, Vector3 realPos);
    void CreateNewCultivationObj();
    void TakeCurrentPose();
    std::uint64_t JumpCount() const;

    // Where the field's edge, an exclusion or earlier coverage crosses between the previous and the new
    // edge line at one point across the implement: the fraction of the way (0 the previous line, 1 the
    // new) at which the point becomes workable (`workableAtNew`) or stops being so, on its workable side.
    float Crossing(Vector3 from, Vector3 to, bool workableAtNew) const;

    std::uint64_t seenJumps = 0;
    // Whether each point across the new edge line was workable when the last strip was laid; empty
    // before the first strip of a recording.
    std::vector<std::uint8_t> lastWorkable;
};

}  // namespace tarvisk
