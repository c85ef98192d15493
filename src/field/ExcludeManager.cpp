/*
 * Keeps a list of excluded areas, each an outer ring with optional holes, and switches their
 * display on and off. Single rings, lists of rings and stored records all end in the same checked
 * add, so a rejected outline is not stored. Names are not checked for duplicates: switching and
 * removing act on all areas of a name, while asking for the state answers for the first. A
 * separate helper builds a ring alongside a line without storing it.
 */
#include "field/ExcludeManager.h"

#include "engine/log/Log.h"
#include "field/ExcludedAreaItem.h"
#include "guidance/Utils.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvisk {

namespace {

bool Finite(const engine::Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Distinct ground positions, up to three (all that is asked).
int DistinctPoints(const std::vector<engine::Vector3>& ring) {
    std::vector<engine::Vector3> seen;
    // Squared distances are compared, which saves the root. Height is ignored, so points above one
    // another count as one.
    const float d2 = ExcludeManager::distinctDistance * ExcludeManager::distinctDistance;
    for (const auto& p : ring) {
        const bool known = std::any_of(seen.begin(), seen.end(), [&](const engine::Vector3& q) {
            const float dx = p.x - q.x, dz = p.z - q.z;
            return dx * dx + dz * dz < d2;
        });
        if (!known) seen.push_back(p);
        if (seen.size() >= 3) break;
    }
    return static_cast<int>(seen.size());
}

}  // namespace

ExcludeManager::~ExcludeManager() = default;

// A null ring is told apart from an empty one, which passes the finite test and then fails as too
// few points. Holes are tested for finite values only, not for their number of points.
ExcludeManager::OutlineError ExcludeManager::CheckOutline(const Ring* mainPoints, const Rings* holesPoints) {
    if (!mainPoints) return OutlineError::missing;
    if (!std::all_of(mainPoints->begin(), mainPoints->end(), Finite)) return OutlineError::notFinite;
    if (holesPoints)
        for (const Ring& hole : *holesPoints)
            if (!std::all_of(hole.begin(), hole.end(), Finite)) return OutlineError::notFinite;
    if (DistinctPoints(*mainPoints) < 3) return OutlineError::tooFewPoints;
    return OutlineError::none;
}

ExcludeManager::OutlineError ExcludeManager::AddArea(const Ring* mainPoints, const std::string& name) {
    return AddArea(mainPoints, nullptr, name);
}

ExcludeManager::OutlineError ExcludeManager::AddArea(const Ring* mainPoints, const Rings* holesPoints,
                                                     const std::string& name) {
    const OutlineError error = CheckOutline(mainPoints, holesPoints);
    if (error != OutlineError::none) return error;
    std::optional<Rings> holes;
    if (holesPoints) holes = *holesPoints;
    areasList.push_back(std::make_unique<ExcludedAreaItem>(*mainPoints, std::move(holes), name));
    return OutlineError::none;
}

// The first ring is the outer outline and the rest are its holes.
ExcludeManager::OutlineError ExcludeManager::AddArea(const Rings& allPoints, const std::string& name) {
    if (allPoints.empty()) return OutlineError::missing;
    if (allPoints.size() == 1) return AddArea(&allPoints.front(), nullptr, name);
    const Rings holes(allPoints.begin() + 1, allPoints.end());
    return AddArea(&allPoints.front(), &holes, name);
}

std::vector<std::string> ExcludeManager::GetAllNames() const {
    std::vector<std::string> names;
    names.reserve(areasList.size());
    for (const auto& area : areasList) names.push_back(area->name);
    return names;
}

bool ExcludeManager::AreaExists(std::string_view name) const {
    return std::any_of(areasList.begin(), areasList.end(), [&](const auto& a) { return a->name == name; });
}

bool ExcludeManager::GetAreaState(std::string_view name) const {
    for (const auto& area : areasList)
        if (area->name == name) return area->state;
    return false;
}

void ExcludeManager::SetAreaState(std::string_view name, bool state) {
    for (auto& area : areasList) {
        if (area->name != name) continue;
        if (state)
            area->Show(node());
        else
            area->Hide();
    }
}

void ExcludeManager::SetAreaBorderline(std::string_view name, bool state) {
    // Areas that are not shown are passed over, so the call has no effect on them.
    for (auto& area : areasList)
        if (area->name == name && area->state) area->SetBorderline(state);
}

void ExcludeManager::SetAreaStateForAll(bool state) {
    for (auto& area : areasList) {
        if (state)
            area->Show(node());
        else
            area->Hide();
    }
}

void ExcludeManager::RemoveArea(std::string_view name) {
    // Hidden first, while the item that can take its display down still exists.
    for (auto& area : areasList)
        if (area->name == name) area->Hide();
    std::erase_if(areasList, [&](const auto& a) { return a->name == name; });
}

// Builds a strip along one side of the line: one edge out, the other back. A dir of 1 or more
// takes the first offset line, any other value the second. Signs of offset and width are dropped:
// offset -2 and width 3 give edges at 2.01 and 5.01.
std::optional<ExcludeManager::Ring> ExcludeManager::CreateAreaPointsFromLine(std::span<const Vector3> line,
                                                                            float offset, float width, int dir) {
    if (line.size() < 2 || !std::isfinite(offset) || !std::isfinite(width) || width == 0.0f) return std::nullopt;
    const float o = std::fabs(offset) + 0.01f;
    const std::size_t k = dir >= 1 ? 0 : 1;

    Rings inner;
    Utils::GetOffsetPolyline(inner, line, o);
    // The chosen side may be missing from the result; then there is no strip, and inner[k] must
    // not be read.
    if (inner.size() < k + 1) return std::nullopt;
    Ring ring = inner[k];
    // Just one of the two edges is reversed, this one for the second side and the far one for the
    // first, so that the ring runs out along one edge and back along the other.
    if (k == 1) std::reverse(ring.begin(), ring.end());

    Rings outer;
    Utils::GetOffsetPolyline(outer, line, o + std::fabs(width));
    if (outer.size() < k + 1) return std::nullopt;
    Ring outerEdge = outer[k];
    if (k == 0) std::reverse(outerEdge.begin(), outerEdge.end());
    ring.insert(ring.end(), outerEdge.begin(), outerEdge.end());
    return ring;
}

// Records follow list order; whether an area is shown is not stored.
std::vector<SerializableExcludedArea> ExcludeManager::SerializeExcludedAreas() const {
    std::vector<SerializableExcludedArea> records;
    records.reserve(areasList.size());
    for (const auto& area : areasList) {
        SerializableExcludedArea record;
        record.points = area->mainPoints;
        record.name = area->name;
        record.holes = area->holesPoints;
        records.push_back(std::move(record));
    }
    return records;
}

void ExcludeManager::DeserializeExcludedAreas(const std::vector<SerializableExcludedArea>& list) {
    for (auto& area : areasList) area->Hide();
    areasList.clear();
    // A record without points reaches AddArea as null and is refused like any unusable outline; it
    // is logged and the remaining records still load.
    for (const SerializableExcludedArea& record : list) {
        const std::string name = record.name.value_or(std::string());
        const Ring* points = record.points ? &*record.points : nullptr;
        const Rings* holes = record.holes ? &*record.holes : nullptr;
        if (AddArea(points, holes, name) != OutlineError::none)
            engine::Log::Warning("ExcludeManager: the stored exclusion area '" + name +
                                 "' has no usable outline and was left out");
    }
}

void ExcludeManager::OnDestroy() {
    // The surfaces go with this node; the areas only forget them.
    for (auto& area : areasList) area->Forget();
}

}  // namespace tarvisk
