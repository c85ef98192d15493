#pragma once

#include <memory>
#include <vector>

#include "engine/services/IMapTileRendererFactory.h"
#include "support/FakeCallLog.h"
#include "support/FakeMapTileRenderer.h"

namespace tarvisk::testing {

class FakeMapTileRendererFactory : public engine::IMapTileRendererFactory {
public:
    FakeCallLog calls;  // "CreateRenderer"
    std::vector<std::shared_ptr<FakeMapTileRenderer>> created;  // in creation order

    std::shared_ptr<engine::IMapTileRenderer> CreateRenderer() override;
};

}  // namespace tarvisk::testing
