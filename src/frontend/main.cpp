#include "frontend/AppHost.h"
#include "frontend/ControlsBridge.h"
#include "frontend/SceneView.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>

namespace {

volatile std::sig_atomic_t quitSignalled = 0;

void OnQuitSignal(int) { quitSignalled = 1; }

}  // namespace

int main(int argc, char* argv[]) {
    // The scene view draws with raw OpenGL, so the scene graph must run on it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tarvisk"));
    QGuiApplication::setApplicationName(QStringLiteral("tarvisk"));

    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataFolder);
    tarvisk::frontend::AppHost host(dataFolder.toStdString());
    tarvisk::frontend::ControlsBridge bridge(host.GetEngine().controls());

    qmlRegisterType<tarvisk::frontend::SceneView>("Tarvisk", 1, 0, "SceneView");
    qmlRegisterUncreatableType<tarvisk::frontend::AppHost>("Tarvisk", 1, 0, "AppHost", "made by the application");

    QQmlApplicationEngine qml;
    qml.rootContext()->setContextProperty(QStringLiteral("app"), &host);
    qml.rootContext()->setContextProperty(QStringLiteral("bridge"), &bridge);
    QObject::connect(
        &qml, &QQmlApplicationEngine::objectCreationFailed, &application, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    qml.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    if (qml.rootObjects().isEmpty()) return 1;

    // A terminal's Ctrl+C or a session's end quits through the event loop, so the open work is saved.
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    QTimer quitWatch;
    QObject::connect(&quitWatch, &QTimer::timeout, &application, [] {
        if (quitSignalled) QCoreApplication::quit();
    });
    quitWatch.start(100);
    return QGuiApplication::exec();
}
