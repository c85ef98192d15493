#pragma once

#include <string>
#include <vector>

#include "engine/services/IBrowser.h"
#include "support/FakeCallLog.h"

namespace tarvisk::testing {

class FakeBrowser : public engine::IBrowser {
public:
    FakeCallLog calls;  // "OpenUrl"
    std::vector<std::string> urls;

    void OpenUrl(const std::string& url) override;
};

}  // namespace tarvisk::testing
