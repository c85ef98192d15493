#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Clock;
class Node;
class RigidBody;
}  // namespace engine

class Settings;
class VehicleModel;
struct WorkConfiguration;

// The vehicle's two poses. The real pose is the latest measured pivot position and heading, taken
// over at once from each sample; the model pose is the displayed vehicle, which glides from one real
// pose to the next one physics step at a time and carries the implement with it.
//
// Threads: SetRealPositionAndHeading runs on the backend link's worker thread; everything else on the
// main loop, except the real-pose readers and GetVelocity, which any thread may call. The real pose
// and the movement queue share poseLock, so a reader always sees position, heading and teleport of
// one sample; the velocity history has velocityLock.
class Vehicle : public engine::Behaviour {
public:
    enum class VehicleType : std::int32_t { backPivot = 0, frontPivot = 1 };
    enum class ModelView : std::int32_t { view3D = 0, view2D = 1 };

    struct ModelMovementData {
        engine::Vector3 position;
        float heading = 0.0f;    // degrees clockwise from north
        float deltaTime = 0.0f;  // seconds of movement still to spend on this target
    };
    struct VelocitySample {
        engine::Vector3 data;    // m/s, world axes
        double timestamp = 0.0;  // the clock's seconds
    };
    // One sample's real pose, read as a whole.
    struct RealPose {
        engine::Vector3 position;
        float heading = 0.0f;
        bool teleport = false;
        // The clock's seconds when the sample came in; negative before the first one.
        double time = -1.0;
    };

    static constexpr float velocityAveragingTime = 2.0f;
    static constexpr float model2DHeight = 0.15f;
    static constexpr float epsilonTime = 0.0001f;
    static constexpr float epsilonDist = 0.01f;
    static constexpr std::size_t queueLimit = 3;
    static constexpr float modelY = -0.15f;
    // Faster than this between two samples is a jump, not a movement.
    static constexpr float teleportSpeed = 100.0f;

    static constexpr const char* tractorTemplate = "TractorGfx";
    static constexpr const char* harvesterTemplate = "HarvesterGfx";

    // Takes the vehicle type and wheel base of `config`; `vehicleView` is the settings' VehicleView.
    Vehicle(const WorkConfiguration& config, std::int32_t vehicleView);

    // The work screen's vehicle: a node "Vehicle" under `parent` from the active configuration and the
    // settings. In archive mode nothing is made and the result is null. The scene must belong to an
    // Engine, whose clock stamps the velocity samples.
    static Vehicle* Create(engine::Node& parent, const Settings& settings);

    // Worker thread. real3DPosition in stream order: (east, north, height).
    void SetRealPositionAndHeading(engine::Vector3 real3DPosition, float heading, float deltaTime);

    // Real pose; any thread.
    RealPose GetRealPose() const;
    engine::Vector3 GetRealPivotPointPosition() const;
    float GetRealHeading() const;
    engine::Quaternion GetRealRotation() const;
    engine::Vector3 GetRealBackAxlePosition() const;
    engine::Vector3 GetRealFrontAxlePosition() const;
    bool isTeleportation() const;

    // Model pose; main loop.
    engine::Vector3 GetModelPivotPointPosition() const { return currPivotPosition; }
    engine::Vector3 GetBackAxlePosition() const;
    engine::Vector3 GetFrontAxlePosition() const;
    // Euler angles, degrees, of the model body's rotation now.
    engine::Vector3 GetRotation() const;
    engine::RigidBody& GetRigidBody() const { return *rigidBody; }
    // Counts the jumps the model body has made; a follower compares it to tell a jump from travel.
    std::uint64_t GetModelJumpCount() const { return modelJumps; }
    std::size_t GetMovementQueueSize() const;

    // Any thread. Mean of the samples of the last velocityAveragingTime, (0, 0, 0) when none.
    engine::Vector3 GetVelocity() const;

    float GetDistanceTraveled() const { return distanceTraveled; }
    void InitDistanceTraveled(float dist) { distanceTraveled = dist; }

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;

    float turnVelocity = 0.0f;
    engine::Vector3 moveVelocity;
    float distanceTraveled = 0.0f;
    std::int32_t vehicleType = 0;
    float wheelBase = 0.0f;
    std::int32_t vehicleView = 0;
    VehicleModel* vehicleModel = nullptr;
    engine::Vector3 currPivotPosition;
    engine::Quaternion currPivotRotation;

private:
    engine::Vector3 BackAxle(engine::Vector3 pivot, engine::Quaternion rotation) const;
    engine::Vector3 FrontAxle(engine::Vector3 pivot, engine::Quaternion rotation) const;
    void MakeModel();
    void PruneVelocities(double now);

    mutable std::mutex poseLock;  // lastRealPosition, lastRealHeading, teleport, movementQueue
    engine::Vector3 lastRealPosition;
    float lastRealHeading = 0.0f;
    bool teleport = false;
    double lastRealTime = -1.0;
    std::deque<ModelMovementData> movementQueue;

    mutable std::mutex velocityLock;
    std::vector<VelocitySample> velocityList;

    const engine::Clock* clock = nullptr;
    engine::RigidBody* rigidBody = nullptr;
    std::uint64_t modelJumps = 0;
};

}  // namespace tarvisk
