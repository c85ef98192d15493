#include "support/FakeMapTileRendererFactory.h"

namespace tarvisk::testing {

std::shared_ptr<engine::IMapTileRenderer> FakeMapTileRendererFactory::CreateRenderer() {
    calls.Record("CreateRenderer");
    created.push_back(std::make_shared<FakeMapTileRenderer>());
    return created.back();
}

}  // namespace tarvisk::testing
