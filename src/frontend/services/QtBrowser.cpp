#include "frontend/services/QtBrowser.h"

#include "engine/log/Log.h"

#include <QDesktopServices>

#include <utility>

namespace tarvisk::frontend {

QtBrowser::QtBrowser() : QtBrowser([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

QtBrowser::QtBrowser(Opener opener) : opener(std::move(opener)) {}

void QtBrowser::OpenUrl(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!IsWebAddress(address)) {
        // The scheme only: an address may carry a user name or a token.
        engine::Log::Warning("QtBrowser: refused to open an address that is not http or https (scheme \"" +
                             address.scheme().toStdString() + "\")");
        return;
    }
    if (!opener(address)) engine::Log::Warning("QtBrowser: the desktop could not open the address");
}

bool QtBrowser::IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

}  // namespace tarvisk::frontend
