#include "storage/WorkDataMigration.h"

#include "coverage/MeshSerializer.h"
#include "engine/log/Log.h"
#include "guidance/Utils.h"
#include "storage/WorkStorage.h"

#include <charconv>
#include <cmath>

namespace tarvisk {

using engine::Vector3;

namespace {

std::string Fixed6(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (error != std::errc()) return "NaN";
    return std::string(buffer, end);
}

} // namespace

bool WorkDataMigration::IsLegacy(const std::optional<WorkData>& workData) {
    return workData && workData->utmObject && workData->frameVersion <= 0;
}

std::string WorkDataMigration::SkipReason(const std::optional<WorkData>& workData) {
    if (!workData) return "no work data";
    if (!workData->utmObject) return "no UTM origin recorded, so there is no frame to convert";
    return "already in frame " + std::to_string(workData->frameVersion);
}

std::int64_t WorkDataMigration::MigratePoints(std::vector<Vector3>& points, const SerializableUtmObject& utm, double gamma) {
    for (Vector3& point : points) point = Utils::MigrateLegacyPoint(point, utm, gamma);
    return static_cast<std::int64_t>(points.size());
}

std::int64_t WorkDataMigration::MigratePoints(std::optional<std::vector<Vector3>>& points, const SerializableUtmObject& utm,
                                              double gamma) {
    return points ? MigratePoints(*points, utm, gamma) : 0;
}

std::optional<std::vector<std::uint8_t>> WorkDataMigration::MigrateMesh(const std::optional<std::vector<std::uint8_t>>& meshData,
                                                                        const SerializableUtmObject& utm, double gamma,
                                                                        std::int64_t& migratedVertices) {
    migratedVertices = 0;
    if (!meshData || meshData->empty()) return meshData;
    std::optional<MeshStruct> mesh = MeshSerializer::ReadMesh(std::span<const std::uint8_t>(*meshData));
    if (!mesh || !mesh->vertices) return meshData;
    std::vector<Vector3> vertices = *mesh->vertices;
    migratedVertices = MigratePoints(vertices, utm, gamma);
    return MeshSerializer::WriteMesh(std::span<const Vector3>(vertices));
}

std::int64_t WorkDataMigration::Apply(std::optional<WorkData>& workData) { return workData ? Apply(*workData) : 0; }

std::int64_t WorkDataMigration::Apply(WorkData& work) {
    if (!work.utmObject || work.frameVersion > 0) return 0;
    const SerializableUtmObject utm = *work.utmObject;
    const double gamma = Utils::OriginConvergence(utm);
    if (!std::isfinite(gamma)) return 0;
    std::int64_t count = 0;
    if (work.refPathList)
        for (SerializableReferencePath& path : *work.refPathList) {
            count += MigratePoints(path.mainPath, utm, gamma);
            path.markerAPoint = Utils::MigrateLegacyPoint(path.markerAPoint, utm, gamma);
            path.markerBPoint = Utils::MigrateLegacyPoint(path.markerBPoint, utm, gamma);
            count += 2;
        }
    if (work.areaObjectList)
        for (SerializableAreaObject& area : *work.areaObjectList) count += MigratePoints(area.outlinePoints, utm, gamma);
    if (work.cultivationList)
        for (SerializableCultivationObject& pass : *work.cultivationList) {
            count += MigratePoints(pass.pathPoints, utm, gamma);
            std::int64_t vertices = 0;
            pass.meshData = MigrateMesh(pass.meshData, utm, gamma, vertices);
            count += vertices;
        }
    if (work.pointList)
        for (SerializablePointObject& point : *work.pointList) {
            point.position = Utils::MigrateLegacyPoint(point.position, utm, gamma);
            count += 1;
        }
    if (work.excludedList)
        for (SerializableExcludedArea& area : *work.excludedList) {
            count += MigratePoints(area.points, utm, gamma);
            if (area.holes)
                for (std::vector<Vector3>& hole : *area.holes) count += MigratePoints(hole, utm, gamma);
        }
    work.frameVersion = currentFrameVersion;
    return count;
}

WorkDataMigration::Outcome WorkDataMigration::ConvertLoadedWork(const WorkStorage& storage, std::string_view workName,
                                                                 WorkData& workData) {
    return ConvertLoadedWork(workName, workData, [&] { return storage.BackupBeforeMigration(workName); });
}

WorkDataMigration::Outcome WorkDataMigration::ConvertLoadedWork(
    std::string_view workName, WorkData& workData,
    const std::function<std::optional<std::string>()>& backupBeforeMigration) {
    Outcome outcome;
    outcome.fromFrame = workData.frameVersion;
    const std::string name(workName);
    if (workData.utmObject && workData.frameVersion <= 0 && !std::isfinite(Utils::OriginConvergence(*workData.utmObject))) {
        outcome.logLine = "Frame migration: '" + name + "' not possible - the UTM origin gives no grid convergence, positions stay in frame " +
                          std::to_string(workData.frameVersion);
        outcome.notPossible = true;
        engine::Log::Warning(outcome.logLine);
        return outcome;
    }
    if (workData.utmObject && workData.frameVersion <= 0) {
        double gamma = Utils::OriginConvergence(*workData.utmObject);
        outcome.copyPath = backupBeforeMigration();
        outcome.coordinates = Apply(workData);
        outcome.converted = true;
        outcome.logLine = "Frame migration: '" + name + "' converted from frame " + std::to_string(outcome.fromFrame) +
                          " to " + std::to_string(workData.frameVersion) + " - " + std::to_string(outcome.coordinates) +
                          " coordinates rewritten, origin convergence " + Fixed6(gamma * Utils::RadToDeg) +
                          " deg. Written by app version " + workData.appVersion.value_or("unknown") +
                          ". Pre-migration copy: " + outcome.copyPath.value_or("NONE - backup failed");
    } else {
        outcome.logLine = "Frame migration: '" + name + "' not needed - " + SkipReason(workData);
    }
    engine::Log::Info(outcome.logLine);
    return outcome;
}

} // namespace tarvisk
