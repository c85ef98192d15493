#pragma once

#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/time/RealClock.h"
#include "hostsim/DesktopHostBridge.h"
#include "settings/Settings.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace tarvisk {

class WorkScreen;

namespace frontend {

// Owns the system for the run of the window: the real clock, the engine driven by a frame timer on
// the GUI thread, the settings in the data folder, the desktop host bridge and the work screen.
// QML sees it as `app` and switches screens through it.
class AppHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screen READ screen NOTIFY screenChanged)

public:
    explicit AppHost(std::filesystem::path dataFolder, QObject* parent = nullptr);
    ~AppHost() override;

    engine::Engine& GetEngine() { return eng; }
    QString screen() const { return currentScreen; }

    Q_INVOKABLE void enterWork();
    Q_INVOKABLE void leaveWork();

signals:
    void screenChanged();
    // After each engine frame, for the views to redraw.
    void frameDone();

private:
    void RunFrame();
    void FollowVehicle();

    engine::RealClock clock;
    engine::Engine eng;
    engine::DataDirectory dataDirectory;
    Settings settings;
    hostsim::DesktopHostBridge hostBridge;
    std::unique_ptr<WorkScreen> workScreen;
    QTimer frameTimer;
    QString currentScreen = QStringLiteral("EntryScene");
};

}  // namespace frontend
}  // namespace tarvisk
