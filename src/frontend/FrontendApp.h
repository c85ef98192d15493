#pragma once

#include "frontend/AppHost.h"
#include "frontend/ControlsBridge.h"

#include <QQmlApplicationEngine>
#include <QString>

#include <filesystem>

class QQuickWindow;

namespace tarvisk::frontend {

// The whole front end of one run on a data folder: the system (AppHost), the bridge QML binds the engine's
// controls through, and the QML engine with the window. The application and the GUI test make it alike.
class FrontendApp {
public:
    explicit FrontendApp(const std::filesystem::path& dataFolder, AppHost::Ports ports = {},
                         hostsim::Scenario scenario = hostsim::Scenario::Default());

    // The icon font the screens draw their device, signal and file icons with (Debian's
    // fonts-material-design-icons-iconfont).
    static constexpr const char* iconFontPath =
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

    // Registers the QML types, loads the icon font and the main window; false when the QML did not load.
    bool Load();

    // The icon font's family, as QML sees it (`iconFont`); empty when the font could not be loaded, and
    // the icons are then drawn as lettered discs.
    static QString LoadIconFont(const QString& path);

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
