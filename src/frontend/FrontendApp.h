#pragma once

#include "frontend/AppHost.h"
#include "frontend/ControlsBridge.h"

#include <QQmlApplicationEngine>

#include <filesystem>

class QQuickWindow;

namespace tarvisk::frontend {

// The whole front end of one run on a data folder: the system (AppHost), the bridge QML binds the engine's
// controls through, and the QML engine with the window. The application and the GUI test make it alike.
class FrontendApp {
public:
    explicit FrontendApp(const std::filesystem::path& dataFolder, AppHost::Ports ports = {});

    // Registers the QML types and loads the main window; false when the QML did not load.
    bool Load();

    AppHost& Host() { return host; }
    ControlsBridge& Bridge() { return bridge; }
    QQmlApplicationEngine& Qml() { return qml; }
    // The main window, null before Load.
    QQuickWindow* Window() const;

    // Once per process, before the QGuiApplication exists: the scene view draws with raw OpenGL, so the
    // scene graph must run on it too.
    static void PrepareGraphics();

private:
    AppHost host;
    ControlsBridge bridge;
    QQmlApplicationEngine qml;
};

}  // namespace tarvisk::frontend
