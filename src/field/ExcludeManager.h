#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "field/ExcludedAreaItem.h"
#include "storage/SerializableExcludedArea.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

// The work's exclusion areas, in creation order, looked up by exact name (names may repeat through an
// import or a load; a lookup then acts on every area of that name). Active areas keep their surface
// under this manager's node. Areas made here start inactive; the panel activates the ones it makes.
// Main loop.
class ExcludeManager : public engine::Behaviour {
public:
    using Vector3 = engine::Vector3;
    using Ring = std::vector<Vector3>;
    using Rings = std::vector<Ring>;

    // Why an outline makes no area.
    enum class OutlineError : std::int32_t {
        none = 0,
        missing = 1,       // no outline at all
        tooFewPoints = 2,  // fewer than three distinct points
        notFinite = 3,     // a coordinate (of the ring or a hole) is not a finite number
    };
    // Points nearer each other than this on the ground count as one, metres.
    static constexpr float distinctDistance = 0.001f;

    ~ExcludeManager() override;

    // The outline's fault, or none. A self-crossing ring is no fault: it is filled by the even-odd rule,
    // so each of its loops is excluded and the overlap of two loops is not.
    static OutlineError CheckOutline(const Ring* mainPoints, const Rings* holesPoints = nullptr);

    // Appends an inactive area with copies of the rings; nothing (and the fault) for an outline that
    // CheckOutline refuses. Names are not checked here.
    OutlineError AddArea(const Ring* mainPoints, const std::string& name);
    OutlineError AddArea(const Ring* mainPoints, const Rings* holesPoints, const std::string& name);
    // Ring 0 outer, rings 1… holes (none with a single ring); nothing for an empty list. Import.
    OutlineError AddArea(const Rings& allPoints, const std::string& name);

    std::vector<std::string> GetAllNames() const;
    bool AreaExists(std::string_view name) const;
    bool GetAreaState(std::string_view name) const;
    void SetAreaState(std::string_view name, bool state);
    void SetAreaBorderline(std::string_view name, bool state);
    void SetAreaStateForAll(bool state);
    void RemoveArea(std::string_view name);

    // A band of |width| beside the line, starting |offset| + 0.01 m from it: on the right of the line's
    // direction when dir >= 1, on its left otherwise. The inner edge runs with the line, the outer edge
    // back against it. None when the line has fewer than two points, the width is zero or not a
    // number, or the offset lines give no edge on that side.
    static std::optional<Ring> CreateAreaPointsFromLine(std::span<const Vector3> line, float offset, float width,
                                                        int dir);

    std::vector<SerializableExcludedArea> SerializeExcludedAreas() const;
    // Replaces every area by one inactive area per record; a record whose outline CheckOutline refuses
    // is left out with a warning.
    void DeserializeExcludedAreas(const std::vector<SerializableExcludedArea>& list);

    const std::vector<std::unique_ptr<ExcludedAreaItem>>& Areas() const { return areasList; }

    void OnDestroy() override;

    std::vector<std::unique_ptr<ExcludedAreaItem>> areasList;
};

}  // namespace tarvisk
