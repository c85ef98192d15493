#include "support/FakeBrowser.h"

namespace tarvisk::testing {

void FakeBrowser::OpenUrl(const std::string& url) {
    calls.Record("OpenUrl");
    urls.push_back(url);
}

}  // namespace tarvisk::testing
