#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/controls/Panel.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace tarvisk::engine {

// The controls of one screen under a root panel named "Canvas", with hit testing and a change hook for
// the front end. Main thread only.
class ControlTree {
public:
    static constexpr const char* kRootName = "Canvas";

    ControlTree();
    ~ControlTree();
    ControlTree(const ControlTree&) = delete;
    ControlTree& operator=(const ControlTree&) = delete;

    Panel& root() { return *root_; }
    const Panel& root() const { return *root_; }

    // Full paths as Control::Path() gives them, starting with "Canvas".
    template <class T = Control>
    T* Find(std::string_view path) {
        return dynamic_cast<T*>(FindControl(path));
    }
    template <class T = Control>
    T& Get(std::string_view path) {
        if (T* found = Find<T>(path)) return *found;
        throw std::out_of_range("no control " + std::string(path) + " of the expected kind");
    }

    // The topmost control under a canvas point that is visible in the hierarchy and a raycast target:
    // children above their parent, later siblings above earlier ones; rows of a scroll list count only
    // inside the list's rectangle. Null when none.
    Control* HitTest(Vector2 canvasPoint) const;
    bool IsPointerOverUI(Vector2 canvasPoint) const { return HitTest(canvasPoint) != nullptr; }

    // Screen size in pixels and pixels per user-interface unit, set by the front end; the root's rectangle
    // covers the whole screen.
    void SetScreen(float widthPixels, float heightPixels, float scaleFactor);
    float scaleFactor() const { return scaleFactor_; }
    // Screen pixels (origin bottom-left, as the input and the camera use them) to canvas units (y down).
    Vector2 ScreenToCanvas(Vector3 screenPoint) const;
    Vector3 CanvasToScreen(Vector2 canvasPoint) const;

    // The canvas size in user-interface units the screens are designed for; the front end scales the
    // drawn interface so that this size fills the window. A larger size draws everything smaller. A change
    // is reported through onChanged for the root.
    static constexpr Vector2 kDefaultReferenceResolution{1280.0f, 800.0f};
    Vector2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 resolution);

    // Called after any control of this tree changed (for the parent when its children changed).
    std::function<void(Control&)> onChanged;
    // Called just before a control and its subtree leave the tree, while it is still attached.
    std::function<void(Control&)> onRemoved;

private:
    friend class Control;

    void NotifyChanged(Control& control) {
        if (onChanged) onChanged(control);
    }
    void NotifyRemoved(Control& control) {
        if (onRemoved) onRemoved(control);
    }
    Control* FindControl(std::string_view path);

    std::unique_ptr<Panel> root_;
    float screenHeight_ = 0.0f;
    float scaleFactor_ = 1.0f;
    Vector2 referenceResolution_ = kDefaultReferenceResolution;
};

}  // namespace tarvisk::engine
