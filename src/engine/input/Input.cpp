#include "engine/input/Input.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tarvisk::engine {

void Input::Feed(const PendingEvent& event) {
    std::lock_guard lock(pendingMutex_);
    pending_.push_back(event);
}

void Input::PointerDown(Vector2 position, int button) { Feed({EventType::PointerDown, position, button}); }
void Input::PointerMove(Vector2 position) { Feed({EventType::PointerMove, position}); }
void Input::PointerUp(Vector2 position, int button) { Feed({EventType::PointerUp, position, button}); }
void Input::Wheel(Vector2 delta) { Feed({EventType::Wheel, delta}); }
void Input::TouchBegin(int fingerId, Vector2 position) { Feed({EventType::TouchBegin, position, fingerId}); }
void Input::TouchMove(int fingerId, Vector2 position) { Feed({EventType::TouchMove, position, fingerId}); }
void Input::TouchEnd(int fingerId, Vector2 position) { Feed({EventType::TouchEnd, position, fingerId}); }
void Input::TouchCancel(int fingerId) { Feed({EventType::TouchCancel, {}, fingerId}); }
void Input::KeyDown(KeyCode key) { Feed({EventType::KeyDown, {}, 0, key}); }
void Input::KeyUp(KeyCode key) { Feed({EventType::KeyUp, {}, 0, key}); }

void Input::BeginFrame() {
    buttonsDown_.fill(false);
    buttonsUp_.fill(false);
    mouseScrollDelta_ = Vector2::zero();
    keysDown_.clear();
    keysUp_.clear();
    std::erase_if(touchStates_, [](const TouchState& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (auto& t : touchStates_) {
        t.touch.phase = TouchPhase::Stationary;
        t.framePosition = t.touch.position;
    }

    {
        std::lock_guard lock(pendingMutex_);
        std::size_t applied = 0;
        while (applied < pending_.size() && Apply(pending_[applied])) ++applied;
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(applied));
    }

    for (auto& t : touchStates_) {
        t.touch.deltaPosition =
            t.touch.phase == TouchPhase::Began ? Vector2::zero() : t.touch.position - t.framePosition;
    }
}

bool Input::Apply(const PendingEvent& event) {
    switch (event.type) {
        case EventType::PointerMove:
            mousePosition_ = Vector3(event.position);
            return true;
        case EventType::Wheel:
            mouseScrollDelta_ += event.position;
            return true;
        case EventType::PointerDown:
        case EventType::PointerUp:
            return ApplyButton(event);
        case EventType::KeyDown:
        case EventType::KeyUp:
            return ApplyKey(event);
        default:
            return ApplyTouch(event);
    }
}

bool Input::ApplyButton(const PendingEvent& event) {
    if (event.index < 0 || event.index >= kMouseButtonCount) return true;
    auto b = static_cast<std::size_t>(event.index);
    if (event.type == EventType::PointerDown) {
        if (buttonsUp_[b]) return false;
        if (!buttonsHeld_[b]) {
            buttonsHeld_[b] = true;
            buttonsDown_[b] = true;
        }
    } else {
        if (buttonsDown_[b]) return false;
        if (buttonsHeld_[b]) {
            buttonsHeld_[b] = false;
            buttonsUp_[b] = true;
        }
    }
    mousePosition_ = Vector3(event.position);
    return true;
}

bool Input::ApplyKey(const PendingEvent& event) {
    KeyCode key = event.key;
    if (event.type == EventType::KeyDown) {
        if (keysUp_.count(key)) return false;
        if (keysHeld_.insert(key).second) keysDown_.insert(key);  // auto-repeat of a held key is no new press
    } else {
        if (keysDown_.count(key)) return false;
        if (keysHeld_.erase(key)) keysUp_.insert(key);
    }
    return true;
}

Input::TouchState* Input::FindTouch(int fingerId) {
    auto it = std::find_if(touchStates_.begin(), touchStates_.end(),
                           [fingerId](const TouchState& t) { return t.touch.fingerId == fingerId; });
    return it == touchStates_.end() ? nullptr : &*it;
}

bool Input::ApplyTouch(const PendingEvent& event) {
    TouchState* t = FindTouch(event.index);
    bool finished = t && (t->touch.phase == TouchPhase::Ended || t->touch.phase == TouchPhase::Canceled);
    switch (event.type) {
        case EventType::TouchBegin:
            if (finished) return false;  // the same finger id again: a new touch in the next frame
            if (!t) {
                TouchState added;
                added.touch.fingerId = event.index;
                added.touch.position = event.position;
                added.touch.phase = TouchPhase::Began;
                added.framePosition = event.position;
                touchStates_.push_back(added);
                return true;
            }
            [[fallthrough]];  // a repeated begin of a live touch counts as a move
        case EventType::TouchMove:
            if (!t || finished) return true;
            if (!t->touch.position.ExactlyEquals(event.position)) {
                t->touch.position = event.position;
                if (t->touch.phase == TouchPhase::Stationary) t->touch.phase = TouchPhase::Moved;
            }
            return true;
        case EventType::TouchEnd:
        case EventType::TouchCancel:
            if (!t || finished) return true;
            if (t->touch.phase == TouchPhase::Began) return false;
            if (event.type == EventType::TouchEnd) {
                t->touch.position = event.position;
                t->touch.phase = TouchPhase::Ended;
            } else {
                t->touch.phase = TouchPhase::Canceled;
            }
            return true;
        default:
            return true;
    }
}

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtonCount && buttonsDown_[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < kMouseButtonCount && buttonsHeld_[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kMouseButtonCount && buttonsUp_[static_cast<std::size_t>(button)];
}

Touch Input::GetTouch(int index) const {
    if (index < 0 || index >= touchCount()) throw std::out_of_range("Input: no touch " + std::to_string(index));
    return touchStates_[static_cast<std::size_t>(index)].touch;
}

}  // namespace tarvisk::engine
