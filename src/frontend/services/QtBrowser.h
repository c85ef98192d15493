#pragma once

#include "engine/services/IBrowser.h"

#include <QUrl>

#include <functional>
#include <string>

namespace tarvisk::frontend {

// Opens web pages in the desktop's browser. Only absolute http and https addresses with a host are
// opened; anything else (file:, javascript:, a custom scheme, a relative path) is refused and logged,
// so no address from a file or the network can start another program.
class QtBrowser final : public engine::IBrowser {
public:
    // Hands an accepted address to the desktop; the default is QDesktopServices::openUrl.
    using Opener = std::function<bool(const QUrl& url)>;

    QtBrowser();
    explicit QtBrowser(Opener opener);

    void OpenUrl(const std::string& url) override;

    static bool IsWebAddress(const QUrl& url);

private:
    Opener opener;
};

}  // namespace tarvisk::frontend
