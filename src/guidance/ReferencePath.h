#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "storage/SerializableReferencePath.h"

namespace tarvisk {

namespace engine {
class Node;
}  // namespace engine

class PathObject;
class UIMarker;

// One user-defined guidance line of the work: its points (already extended at both ends), the A and B
// points it was made from, its name and the sideways shift of its grid of parallels. While shown it
// is drawn with "A" and "B" labels. Main loop only, except that `mainPath` is an immutable snapshot
// that other threads may hold: it is only ever replaced whole.
class ReferencePath {
public:
    using Vector3 = engine::Vector3;
    using Points = std::shared_ptr<const std::vector<Vector3>>;

    // The line as used for guidance; null when a stored record had no points.
    Points mainPath;
    Vector3 markerAPoint;
    Vector3 markerBPoint;
    // Absent only for a stored record without a name; such a line matches no name.
    std::optional<std::string> pathName;
    // Shift of the whole grid of parallels, metres, in [0, line spacing]; 0 for a new line.
    float offset = 0.0f;
    // True while shown.
    bool state = false;
    // While recording: index of the point where B was marked, −1 while B is not marked.
    std::int32_t lastIndex = -1;

    // The drawn line and the labels while shown (or, for a line being recorded, while recording);
    // null otherwise. Use the accessors: the drawing may be destroyed with its parent.
    PathObject* GetPathObject() const;
    UIMarker* markerA = nullptr;
    UIMarker* markerB = nullptr;

    // Draws the line under `parent` with its A and B labels; nothing when already shown. The drawn
    // line is simplified, and the simplified list then replaces `mainPath` whole.
    void Show(engine::Node& parent);
    // Removes the drawing and the labels; nothing when hidden.
    void Hide();

    // The stored record: the five stored fields, the point list copied.
    SerializableReferencePath ToSerializable() const;
    // A hidden line from a stored record.
    static ReferencePath FromSerializable(const SerializableReferencePath& record);

    // Internal to PathManager: the drawing in use (recording or shown).
    void AttachPathObject(PathObject* object);
    void DestroyDrawing();
    // Forgets the drawing without touching it (it goes with its parent).
    void ReleaseDrawing();

private:
    PathObject* pathObject = nullptr;
    std::weak_ptr<engine::Node> pathNode;
};

}  // namespace tarvisk
