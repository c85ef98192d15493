#pragma once

#include <string>

namespace tarvisk::engine {

// The system web browser.
class IBrowser {
public:
    virtual ~IBrowser() = default;

    virtual void OpenUrl(const std::string& url) = 0;
};

}  // namespace tarvisk::engine
