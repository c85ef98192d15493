#include "frontend/FrontendApp.h"

#include "frontend/SceneView.h"

#include <QQmlContext>
#include <QQuickWindow>

namespace tarvisk::frontend {

FrontendApp::FrontendApp(const std::filesystem::path& dataFolder, AppHost::Ports ports)
    : host(dataFolder, ports), bridge(host.GetEngine().controls()) {}

void FrontendApp::PrepareGraphics() { QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL); }

bool FrontendApp::Load() {
    static const bool registered = [] {
        qmlRegisterType<SceneView>("Tarvisk", 1, 0, "SceneView");
        qmlRegisterUncreatableType<AppHost>("Tarvisk", 1, 0, "AppHost", "made by the application");
        return true;
    }();
    (void)registered;
    qml.rootContext()->setContextProperty(QStringLiteral("app"), &host);
    qml.rootContext()->setContextProperty(QStringLiteral("bridge"), &bridge);
    qml.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    return !qml.rootObjects().isEmpty();
}

QQuickWindow* FrontendApp::Window() const {
    const auto roots = qml.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

}  // namespace tarvisk::frontend
