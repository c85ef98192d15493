#include "frontend/FrontendApp.h"

#include "engine/log/Log.h"
#include "frontend/CameraImageProvider.h"
#include "frontend/MapImageProvider.h"
#include "frontend/SceneView.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QQmlContext>
#include <QQuickWindow>

namespace tarvisk::frontend {

FrontendApp::FrontendApp(const std::filesystem::path& dataFolder, AppHost::Ports ports, hostsim::Scenario scenario)
    : host(dataFolder, ports, std::move(scenario)), bridge(host.GetEngine().controls()) {}

void FrontendApp::PrepareGraphics() { QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL); }

bool FrontendApp::Load() {
    static const bool registered = [] {
        qmlRegisterType<SceneView>("Tarvisk", 1, 0, "SceneView");
        qmlRegisterUncreatableType<AppHost>("Tarvisk", 1, 0, "AppHost", "made by the application");
        return true;
    }();
    (void)registered;
    static const QString iconFamily = LoadIconFont(QString::fromUtf8(iconFontPath));
    qml.rootContext()->setContextProperty(QStringLiteral("iconFont"), iconFamily);
    qml.rootContext()->setContextProperty(QStringLiteral("app"), &host);
    qml.rootContext()->setContextProperty(QStringLiteral("bridge"), &bridge);
    qml.addImageProvider(QStringLiteral("camera"), new CameraImageProvider);
    qml.addImageProvider(QStringLiteral("map"), new MapImageProvider);
    qml.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    return !qml.rootObjects().isEmpty();
}

QString FrontendApp::LoadIconFont(const QString& path) {
    const int id = QFileInfo::exists(path) ? QFontDatabase::addApplicationFont(path) : -1;
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
        engine::Log::Warning("FrontendApp: icon font " + path.toStdString() +
                             " not found or not readable; icons are drawn as lettered discs (install "
                             "fonts-material-design-icons-iconfont)");
        return {};
    }
    engine::Log::Info("FrontendApp: icon font " + families.first().toStdString() + " loaded from " +
                      path.toStdString());
    return families.first();
}

QQuickWindow* FrontendApp::Window() const {
    const auto roots = qml.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

}  // namespace tarvisk::frontend
