#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/controls/Rect.h"
#include "engine/math/Vector2.h"

namespace tarvisk::engine {

class ControlTree;

enum class ControlKind : std::int32_t {
    Panel = 0,
    Button = 1,
    Text = 2,
    Image = 3,
    Toggle = 4,
    Slider = 5,
    InputField = 6,
    Dropdown = 7,
    ScrollList = 8,
};

// An on-screen control as a plain object. The front end draws it and binds to it by Path(); screens and
// tests change it through the setters. Every state change bumps version() and tells the tree's observer.
// Children are owned by their parent and drawn in child order, later ones on top.
class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind Kind() const { return kind_; }
    const std::string& name() const { return name_; }
    Control* parent() const { return parent_; }
    // The tree this control belongs to; null for a control built outside any tree.
    ControlTree* tree() const { return tree_; }

    // Names from the root down to this control, joined by "/" (e.g. "Canvas/MainBar/StartButton").
    std::string Path() const;

    // Creates a child at the end of the child list. Throws std::invalid_argument when the name is empty,
    // contains "/" or is already used by a sibling.
    template <class T, class... A>
    T& Add(std::string name, A&&... args) {
        static_assert(std::is_base_of_v<Control, T>, "children are controls");
        CheckNewChildName(name);
        auto child = std::make_unique<T>(std::move(name), std::forward<A>(args)...);
        T& ref = *child;
        AttachChild(std::move(child));
        return ref;
    }

    // Looks up a descendant by a path relative to this control ("Panel/OkButton"); the empty path is this
    // control. Null when nothing of that path (and type) exists.
    template <class T = Control>
    T* Find(std::string_view path) {
        return dynamic_cast<T*>(FindControl(path));
    }
    template <class T = Control>
    const T* Find(std::string_view path) const {
        return dynamic_cast<const T*>(const_cast<Control*>(this)->FindControl(path));
    }
    // Like Find, for controls a screen's design must have; throws std::out_of_range naming the path.
    template <class T = Control>
    T& Get(std::string_view path) {
        if (T* found = Find<T>(path)) return *found;
        throw std::out_of_range("no control " + std::string(path) + " of the expected kind under " + Path());
    }
    template <class T = Control>
    const T& Get(std::string_view path) const {
        return const_cast<Control*>(this)->Get<T>(path);
    }

    int ChildCount() const { return static_cast<int>(children_.size()); }
    Control& GetChild(int index) { return *children_.at(static_cast<std::size_t>(index)); }
    const Control& GetChild(int index) const { return *children_.at(static_cast<std::size_t>(index)); }
    Control* FindChild(std::string_view childName) const;

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Removes this control and its subtree from its parent and deletes them at once. Safe inside one of the
    // control's own callbacks as long as the caller touches nothing of it afterwards. The root cannot be
    // destroyed (std::logic_error).
    void Destroy();
    void DestroyChildren();

    void SetVisible(bool visible);
    bool IsVisible() const { return visible_; }
    bool IsVisibleInHierarchy() const;

    void SetInteractable(bool interactable);
    bool IsInteractable() const { return interactable_; }
    bool IsInteractableInHierarchy() const;

    // Whether a user action (press, click, typing) reaches this control now.
    bool AcceptsUserInput() const { return IsVisibleInHierarchy() && IsInteractableInHierarchy(); }

    const Rect& rect() const { return rect_; }
    void SetRect(const Rect& rect);

    // The control has a drawable graphic that stops taps from reaching what lies under it.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool raycastTarget);

    // Presentation offsets applied by the front end on top of the laid-out rectangle: a shift in
    // user-interface units (y down), a scale about the centre and a rotation in degrees, counter-clockwise
    // on screen. Hit tests use rect() alone; the front end reports the resulting rectangle back.
    Vector2 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector2 localPosition);
    Vector2 localScale() const { return localScale_; }
    void SetLocalScale(Vector2 localScale);
    float rotation() const { return rotation_; }
    void SetRotation(float degrees);

    std::uint64_t version() const { return version_; }

protected:
    Control(ControlKind kind, std::string name, bool raycastTarget);

    // Call after every change of this control's state.
    void NotifyChanged();

private:
    friend class ControlTree;

    void CheckNewChildName(const std::string& childName) const;
    void AttachChild(std::unique_ptr<Control> child);
    void SetTree(ControlTree* tree);
    Control* FindControl(std::string_view path);

    ControlKind kind_;
    std::string name_;
    Control* parent_ = nullptr;
    ControlTree* tree_ = nullptr;
    std::vector<std::unique_ptr<Control>> children_;
    bool visible_ = true;
    bool interactable_ = true;
    bool raycastTarget_;
    Rect rect_;
    Vector2 localPosition_;
    Vector2 localScale_{1.0f, 1.0f};
    float rotation_ = 0.0f;
    std::uint64_t version_ = 0;
};

}  // namespace tarvisk::engine
