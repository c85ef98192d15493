#pragma once

#include <memory>

namespace tarvisk::engine {

class IMapTileRenderer;

// Each map on screen (overlay, minimap, report map) has its own renderer with its own centre and zoom.
class IMapTileRendererFactory {
public:
    virtual ~IMapTileRendererFactory() = default;

    virtual std::shared_ptr<IMapTileRenderer> CreateRenderer() = 0;
};

}  // namespace tarvisk::engine
