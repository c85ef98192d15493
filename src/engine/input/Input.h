#pragma once

#include <array>
#include <mutex>
#include <set>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace tarvisk::engine {

// Pointer, touch, wheel and key input, latched per frame. The front end (or a test) feeds events from any
// thread; BeginFrame, called by the frame loop on the main thread, applies what arrived since the previous
// frame, and the queries answer for that frame until the next BeginFrame.
//
// No press is lost: when an event would undo a transition made in the same frame (a release after a press,
// a press after a release, a touch ending in the frame it began), it and every later event wait for the
// next frame, so a press and release fed between two frames are seen as down in one frame and up in the next.
//
// Positions are screen pixels with the origin at the bottom-left; the front end flips its y.
class Input {
public:
    static constexpr int kMouseButtonCount = 3;  // 0 primary, 1 secondary, 2 middle

    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Feeding, from any thread. A button index outside 0 … 2 is ignored.
    void PointerDown(Vector2 position, int button = 0);
    void PointerMove(Vector2 position);
    void PointerUp(Vector2 position, int button = 0);
    // Wheel steps, positive when scrolled away from the user; summed over the frame.
    void Wheel(Vector2 delta);
    void TouchBegin(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchEnd(int fingerId, Vector2 position);
    void TouchCancel(int fingerId);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);

    // Main thread, at the start of each frame.
    void BeginFrame();

    // This frame's state, main thread.
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector3 mousePosition() const { return mousePosition_; }
    Vector2 mouseScrollDelta() const { return mouseScrollDelta_; }
    int touchCount() const { return static_cast<int>(touchStates_.size()); }
    // Touches in the order their fingers went down; throws std::out_of_range for a bad index.
    Touch GetTouch(int index) const;
    bool GetKeyDown(KeyCode key) const { return keysDown_.count(key) != 0; }
    bool GetKey(KeyCode key) const { return keysHeld_.count(key) != 0; }
    bool GetKeyUp(KeyCode key) const { return keysUp_.count(key) != 0; }

private:
    enum class EventType { PointerDown, PointerMove, PointerUp, Wheel, TouchBegin, TouchMove, TouchEnd, TouchCancel,
                           KeyDown, KeyUp };
    struct PendingEvent {
        EventType type;
        Vector2 position;
        int index = 0;  // button or finger id
        KeyCode key = KeyCode::None;
    };
    struct TouchState {
        Touch touch;
        Vector2 framePosition;  // where the finger was at the start of this frame
    };

    void Feed(const PendingEvent& event);
    // False when the event must wait for the next frame.
    bool Apply(const PendingEvent& event);
    bool ApplyButton(const PendingEvent& event);
    bool ApplyTouch(const PendingEvent& event);
    bool ApplyKey(const PendingEvent& event);
    TouchState* FindTouch(int fingerId);

    std::mutex pendingMutex_;
    std::vector<PendingEvent> pending_;

    std::array<bool, kMouseButtonCount> buttonsHeld_{};
    std::array<bool, kMouseButtonCount> buttonsDown_{};
    std::array<bool, kMouseButtonCount> buttonsUp_{};
    Vector3 mousePosition_;
    Vector2 mouseScrollDelta_;
    std::vector<TouchState> touchStates_;
    std::set<KeyCode> keysHeld_;
    std::set<KeyCode> keysDown_;
    std::set<KeyCode> keysUp_;
};

}  // namespace tarvisk::engine
