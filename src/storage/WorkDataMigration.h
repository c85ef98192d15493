#pragma once

#include "engine/math/Vector3.h"
#include "storage/WorkData.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

class WorkStorage;

// Converts a loaded legacy work (frame version 0 or less) to the current work frame in memory,
// position by position (Utils::MigrateLegacyPoint). Heights, areas, names and everything else stay.
class WorkDataMigration {
public:
    static constexpr std::int32_t currentFrameVersion = 1;

    static bool IsLegacy(const std::optional<WorkData>& workData);
    static std::string SkipReason(const std::optional<WorkData>& workData);
    // The number of coordinates rewritten; 0 and no change when the work is absent, has no origin,
    // is not legacy, or has an origin whose convergence is not a finite number (converting with it
    // would destroy every position).
    static std::int64_t Apply(std::optional<WorkData>& workData);
    static std::int64_t Apply(WorkData& workData);
    // Converts every point in place; the list's length, 0 for an absent list.
    static std::int64_t MigratePoints(std::optional<std::vector<engine::Vector3>>& points, const SerializableUtmObject& utm,
                                      double gamma);
    static std::int64_t MigratePoints(std::vector<engine::Vector3>& points, const SerializableUtmObject& utm, double gamma);
    // The mesh data with every vertex converted; unchanged (and `migratedVertices` 0) when absent,
    // empty or undecodable.
    static std::optional<std::vector<std::uint8_t>> MigrateMesh(const std::optional<std::vector<std::uint8_t>>& meshData,
                                                                const SerializableUtmObject& utm, double gamma,
                                                                std::int64_t& migratedVertices);

    // What the work screen does right after loading a work, shared with the command-line tool: a
    // legacy work gets its pre-migration copy, is converted and the conversion line is logged;
    // otherwise the not-needed line is logged. Returns the line.
    struct Outcome {
        bool converted = false;
        // A legacy work whose origin gives no convergence: it stays in its frame and must keep its
        // frame version when written, or its positions would be taken for converted ones.
        bool notPossible = false;
        std::int32_t fromFrame = 0;
        std::int64_t coordinates = 0;
        std::optional<std::string> copyPath;
        std::string logLine;
    };
    static Outcome ConvertLoadedWork(const WorkStorage& storage, std::string_view workName, WorkData& workData);
    // The same with the pre-migration copy made by `backupBeforeMigration` (the copy's path, or none).
    static Outcome ConvertLoadedWork(std::string_view workName, WorkData& workData,
                                     const std::function<std::optional<std::string>()>& backupBeforeMigration);
};

} // namespace tarvisk
