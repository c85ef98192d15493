#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/services/IMapTileRenderer.h"
#include "support/FakeCallLog.h"

namespace tarvisk::testing {

// A flat map: world metres east and north of the centre, from a fixed length of a degree of latitude
// and that of longitude at the centre's latitude. Tiles are whatever the test lays out and reports.
class FakeMapTileRenderer : public engine::IMapTileRenderer {
public:
    static constexpr double metresPerDegree = 111320.0;

    struct CenterCall {
        engine::LatLon center;
        float zoom = 0.0f;
    };

    mutable FakeCallLog calls;  // "SetCenter", "SetZoom", "Tiles", "Render"
    std::vector<CenterCall> centerCalls;
    std::vector<float> zoomCalls;
    std::vector<engine::MapTile> tiles;  // answer of Tiles()
    float terrainHeight = 0.0f;
    std::array<std::uint8_t, 4> fill{40, 90, 40, 255};  // every rendered pixel

    std::size_t ListenerCount() const { return listeners.size(); }
    // Marks the renderer initialised and reports it.
    void EmitInitialized();
    void EmitTileFinished(const engine::MapTile& tile);

    bool IsInitialized() const override { return initialized; }
    void SetCenter(const engine::LatLon& center, float zoom) override;
    engine::LatLon Center() const override { return center; }
    float Zoom() const override { return zoom; }
    void SetZoom(float zoom) override;
    std::vector<engine::MapTile> Tiles() const override;
    void Render(engine::RgbaImage& target) override;
    engine::LatLon WorldToLatLon(const engine::Vector3& world) const override;
    engine::Vector3 LatLonToWorld(const engine::LatLon& location, bool withTerrainHeight) const override;
    void AddListener(engine::IMapTileListener* listener) override;
    void RemoveListener(engine::IMapTileListener* listener) override;

private:
    double MetresPerDegreeLongitude() const;

    bool initialized = false;
    engine::LatLon center;
    float zoom = 0.0f;
    std::vector<engine::IMapTileListener*> listeners;
};

}  // namespace tarvisk::testing
