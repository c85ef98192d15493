#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "steering/SteeringState.h"
#include "steering/WheelPlayCompensator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace tarvisk::engine {
class Button;
class Node;
class Slider;
class Text;
}  // namespace tarvisk::engine

namespace tarvisk {

class IWheelMotor;
class PathObject;
class Settings;
class Vehicle;

// The auto-steer controller. Engaged on a path, it turns every position sample into a wheel angle by
// pure pursuit and sends it to the steering motor; it follows the motor's presence and block reports,
// shows its state on the steering button, draws the followed path and the look-ahead point, and keeps
// the driver's look-ahead and aggressiveness factors in the active work configuration.
//
// Threads: Steer, SetHardwareAvailable and HandleWheelMotorStatus come from the backend's worker
// threads; everything else belongs to the main loop. The worker calls change only the state, the
// motor status, the last angle and look-ahead point, and asyncFlag, and they send; drawn objects and
// the button change on the main loop only (the next frame, for the worker's changes). Every change of
// the state happens under one lock, and an angle is sent under it too, so once a block or a motor
// loss has been reported, no angle follows until the driver engages again.
class Steering : public engine::Behaviour {
public:
    using Vector3 = engine::Vector3;
    // A followed path: an immutable snapshot, shared with whoever made it and never changed in place.
    using Path = std::shared_ptr<const std::vector<Vector3>>;

    // Bit of the motor status word that reports a block.
    static constexpr int MOTOR_BLOCKED_BIT = 0;
    static constexpr engine::Color aheadPointColor{0.78f, 0.04f, 0.04f, 1.0f};
    // The look-ahead marker's object template, and its flat shape.
    static constexpr const char* aheadPointTemplate = "SimplePoint";
    static constexpr Vector3 aheadPointScale{1.0f, 0.2f, 1.0f};

    // The real pose pure pursuit works from, all of one sample.
    struct Pose {
        Vector3 pivot;
        Vector3 front;
        Vector3 back;
        float heading = 0.0f; // degrees clockwise from north
    };
    struct PursuitResult {
        float angle = 0.0f; // degrees, positive to the left, within ±maxSteerAngle
        Vector3 aheadPoint;
    };

    // The steering motor's play at the wheels (degrees): the wheels stay put until a command lies
    // further than this from them. The motor fitted has 0.2°; every angle sent is offset so that the
    // wheels come to rest on the pursuit's angle (WheelPlayCompensator), 0 sends the pursuit's angle as
    // it is. Wired with the links.
    static constexpr float defaultMotorPlay = 0.2f;
    float motorPlay = defaultMotorPlay;

    // Links, wired when the work screen is built and left alone afterwards. Without a motor link or a
    // vehicle nothing is sent.
    IWheelMotor* backend = nullptr;
    const Vehicle* vehicle = nullptr;
    Settings* settings = nullptr;
    // The followed line of the guidance lines (PathManager.GetClosestPath), asked when the driver
    // engages without a path of his own; none, or a source that yields nothing, leaves the
    // controller inactive. Main loop.
    std::function<Path()> closestPathSource;

    // The steering button of the main bar (the ribbon button's underlying button), its three sprites,
    // the two sliders and their value labels; any may be missing. Start connects the button and the
    // sliders to this controller.
    engine::Button* ribbonButton = nullptr;
    std::string featureDisabledIcon;
    std::string featureOnIcon;
    std::string featureOffIcon;
    engine::Slider* aheadDistanceSlider = nullptr;
    engine::Slider* aggressivenessSlider = nullptr;
    engine::Text* aheadDistTextValue = nullptr;
    engine::Text* aggressivenessTextValue = nullptr;
    // Enables or disables the long press on the steering button; what it opens is the screen's.
    std::function<void(bool)> setLongPressEnabled;

    // Backend worker thread, once per "DataStream" right after the pose update: when engaged on a
    // path, one pure-pursuit angle is sent with the aggressiveness factor.
    void Steer();
    // Worker thread: the motor connected (blocked) or is gone (disconnected); the drawn objects and
    // the icon follow on the next frame.
    void SetHardwareAvailable(bool available);
    // Worker thread: stores the status word; a set block bit disengages at once ("Motor has been
    // blocked!").
    void HandleWheelMotorStatus(std::uint32_t status);

    // The steering button and F1: engage on the followed line, or disengage.
    void HandleButtonClick();
    // Engages on `path` (none: the followed line) unless the motor is disconnected; returns the new state.
    SteeringState SteeringStart(Path path);
    // Disengages when engaged.
    void SteeringStop();

    SteeringState GetSteeringState() const { return currentState.load(); }
    // The last angle sent (with the play's offset); the pursuit's own angle behind it.
    float GetLastSteerAngle() const { return lastSteerAngle.load(); }
    float GetLastPursuitAngle() const { return lastPursuitAngle.load(); }
    std::uint32_t GetMotorStatus() const;
    Vector3 GetAheadPointPosition() const;
    // The path being followed while engaged, else none.
    Path GetFollowedPath() const;
    std::int32_t GetAheadDistanceFactor() const { return aheadDistanceFactor.load(); }
    std::int32_t GetAggressivenessFactor() const { return aggressivenessFactor.load(); }
    bool IsLongPressEnabled() const { return longPressEnabled; }
    // The drawn followed path and look-ahead marker while engaged; null otherwise.
    PathObject* GetPathObject() const;
    engine::Node* GetAheadPointMarker() const;

    // The sliders: the factor is the value rounded to a whole number; it is shown, logged, stored in
    // the active work configuration and the settings are saved.
    void OnSliderAheadDisanceChange(float value);
    void OnSliderAggressivenessChange(float value);

    // Pure pursuit, any thread. The look-ahead distance is factor × 0.5 + 2 m.
    static float LookaheadDistance(std::int32_t aheadDistanceFactor);
    // Meant for paths of at least 2 points (engaging refuses shorter ones).
    static PursuitResult PurePursuit(std::span<const Vector3> pathToTrack, const Pose& pose,
                                     std::int32_t aheadDistanceFactor);
    // The circle–path intersection furthest ahead along vehicleHeading at lookaheadDistance around
    // vehicleFront, else the nearest path point (on the ground plane).
    static Vector3 FindLookaheadPoint(std::span<const Vector3> path, Vector3 vehicleFront, Vector3 vehicleHeading,
                                      float lookaheadDistance);

    // Start-up: in archive mode only hides the button; otherwise takes both factors from the active
    // configuration, sets the sliders and labels, connects the controls and refreshes the icon.
    void Start() override;
    // Moves the look-ahead marker; applies what the worker calls flagged.
    void Update() override;
    void OnDestroy() override;

private:
    // Bounds (x and z) of a run of segmentsPerBlock segments of a path, so that the search passes
    // over the far parts of a long path whole.
    struct SegmentBox {
        float minX, maxX, minZ, maxZ;
    };
    static constexpr std::size_t segmentsPerBlock = 64;
    // What an engagement follows: the snapshot and its blocks, made together on the main loop.
    struct Route {
        Path points;
        std::vector<SegmentBox> blocks;
    };

    static std::vector<SegmentBox> BlockBoxes(std::span<const Vector3> path);
    // As the public ones; `blocks` (from BlockBoxes of the same path, or empty) only saves work.
    static PursuitResult PurePursuit(std::span<const Vector3> pathToTrack, std::span<const SegmentBox> blocks,
                                     const Pose& pose, std::int32_t aheadDistanceFactor);
    static Vector3 FindLookaheadPoint(std::span<const Vector3> path, std::span<const SegmentBox> blocks,
                                      Vector3 vehicleFront, Vector3 vehicleHeading, float lookaheadDistance);

    Pose ReadPose() const;
    // Main loop. Engages on `path` (none: the followed line) unless the motor is disconnected by now.
    SteeringState Activate(Path path);
    // Main loop. Disengages if still engaged; removes the drawn objects either way.
    void Deactivate();
    void Draw(const std::vector<Vector3>& path);
    void TearDownDrawings();
    void RefreshIcon();
    void SetFactor(std::atomic<std::int32_t>& factor, engine::Text* label, const char* logText, float value,
                   void (Settings::*store)(std::int32_t));

    std::atomic<SteeringState> currentState{SteeringState::disconnected};
    std::atomic<bool> asyncFlag{false};
    std::atomic<float> lastSteerAngle{0.0f};
    std::atomic<float> lastPursuitAngle{0.0f};
    std::atomic<std::int32_t> aheadDistanceFactor{0};
    std::atomic<std::int32_t> aggressivenessFactor{0};

    // Guards every change of currentState and the fields below.
    mutable std::mutex steerMutex;
    std::shared_ptr<const Route> followedPath;
    std::uint32_t motorStatus = 0;
    Vector3 aheadPointPosition;
    // Counts engagements, so that an angle computed for an earlier one is not sent.
    std::uint64_t engagement = 0;
    // Where the angles sent have left the wheels; kept while engaged, also across a change of path.
    WheelPlayCompensator play;

    // Set once by Start; worker calls read it.
    std::atomic<bool> archiveMode{false};

    // Main loop only.
    bool longPressEnabled = false;
    std::weak_ptr<engine::Node> pathNode;
    std::weak_ptr<engine::Node> aheadPointNode;
    // The controls' callbacks reach this object through it, or nothing once it is gone.
    std::shared_ptr<Steering*> anchor = std::make_shared<Steering*>(this);
};

}  // namespace tarvisk
