#pragma once

#include "app/WorkScreenBars.h"
#include "app/WorkScreenExclusions.h"
#include "app/WorkScreenGeo.h"
#include "app/WorkScreenMap.h"
#include "app/WorkScreenStatus.h"

#include <cstdint>
#include <memory>

namespace tarvisk {

namespace engine {
class Camera;
class DataDirectory;
class Engine;
class Node;
}  // namespace engine

class Actuator;
class AutoTurnPanel;
class AreaOutline;
class AreaOutlinePanel;
class CultivationManager;
class CultivationRecordLink;
class BackendCom;
class BackendComLink;
class BackendWheelMotor;
class Compensator;
class IWorkFileStore;
class IWorkScreenUi;
class PathManager;
class Settings;
class SectionInfoPanel;
class Steering;
class Vehicle;
class WorkControl;
class WorkView;
class QuitWorkModal;

// The work screen put together, the one place that builds it, for the front end and for headless runs
// alike, from the settings and the engine's services, and that takes it down again.
//
// Build makes the scene's part of the screen under the node "WorkScreen": the object templates the
// screen's objects are made from (unless the front end registered its own), the main camera, the
// stand-by boundary surface, the vehicle with its implement (neither while a work is only viewed),
// the steering controller, the work controller and, last, the work view (WorkView: the camera following
// the vehicle, the map buttons, the ground touch surface, the screen labels and picking); beside the
// scene the backend link, the pose input, the steering motor's link and the work store. The front end
// may wire its controls into the objects between Build and Start. Start opens the work and enables the
// link; Stop disables the link first (so that no listener call runs any more), stops the work
// controller (waiting for a running save) and destroys what Build made. A stopped screen can be built and started again.
class WorkScreen {
public:
    struct Options {
        std::int32_t tcpPort = 10200;
        std::int32_t udpPort = 10201;
        // Where the controller's reports go; null: the screen's own bars and panels (TopBar, MainBar,
        // FunctionButtons, ConnectivityPanel, TelemetryActivationCtrl on the engine's controls), with
        // WorkScreenStatus, read through Status(), kept beside them.
        IWorkScreenUi* ui = nullptr;
        // The work store; null: WorkStorage in the data folder. Must outlive the screen.
        IWorkFileStore* store = nullptr;
    };

    static constexpr const char* rootName = "WorkScreen";
    static constexpr const char* cameraName = "MainCamera";

    // `engine`, `settings` and `dataDirectory` must outlive the screen.
    WorkScreen(engine::Engine& engine, Settings& settings, const engine::DataDirectory& dataDirectory);
    WorkScreen(engine::Engine& engine, Settings& settings, const engine::DataDirectory& dataDirectory,
               Options options);
    ~WorkScreen();
    WorkScreen(const WorkScreen&) = delete;
    WorkScreen& operator=(const WorkScreen&) = delete;

    // Main loop. Build does nothing once built; Start builds first if needed and does nothing when
    // started; Stop does nothing unless built.
    void Build();
    void Start();
    void Stop();
    bool IsBuilt() const { return root != nullptr; }
    bool IsStarted() const { return started; }

    // The parts, while built; the vehicle, the implement and the pose input are null for a viewed work.
    engine::Node* Root() const { return root; }
    engine::Camera* Camera() const { return camera; }
    engine::Node* MainBoundary() const { return mainBoundary; }
    Vehicle* GetVehicle() const { return vehicle; }
    Actuator* GetActuator() const { return actuator; }
    CultivationManager* GetCultivationManager() const { return cultivationManager; }
    Steering* GetSteering() const { return steering; }
    PathManager* GetPathManager() const { return pathManager; }
    AutoTurnPanel* GetAutoTurnPanel() const { return autoTurnPanel; }
    AreaOutline* GetAreaOutline() const { return areaOutline; }
    AreaOutlinePanel* GetAreaOutlinePanel() const { return areaOutlinePanel; }
    WorkControl* GetWorkControl() const { return workControl; }
    WorkView* GetWorkView() const { return workView; }
    QuitWorkModal* GetQuitWorkModal() const { return quitWorkModal; }
    // Null for a viewed work, which has no implement.
    SectionInfoPanel* GetSectionInfoPanel() const { return sectionInfoPanel; }
    // The exclusion areas and points with their panels.
    const WorkScreenExclusions& Exclusions() const { return exclusions; }
    // The import and export panels.
    const WorkScreenGeo& Geo() const { return geo; }
    // The background map: the map under the field, the minimap and their strip of buttons.
    const WorkScreenMap& Map() const { return map; }
    Compensator* GetCompensator() const { return compensator.get(); }
    BackendCom* GetBackendCom() const { return backendCom.get(); }
    // The screen's own indicator states (not fed while Options gives another receiver).
    WorkScreenStatus& Status() { return status; }

    static void RegisterTemplates(engine::Engine& engine);

private:
    void TearDown();

    engine::Engine& eng;
    Settings& settings;
    const engine::DataDirectory& dataDirectory;
    Options options;

    WorkScreenStatus status;
    std::unique_ptr<WorkScreenBars> bars;
    std::unique_ptr<CultivationRecordLink> cultivationRecord;
    std::unique_ptr<IWorkFileStore> ownStore;
    std::unique_ptr<BackendCom> backendCom;
    std::unique_ptr<BackendComLink> link;
    std::unique_ptr<BackendWheelMotor> wheelMotor;
    std::unique_ptr<Compensator> compensator;

    engine::Node* root = nullptr;
    engine::Camera* camera = nullptr;
    engine::Node* mainBoundary = nullptr;
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;
    CultivationManager* cultivationManager = nullptr;
    Steering* steering = nullptr;
    PathManager* pathManager = nullptr;
    AutoTurnPanel* autoTurnPanel = nullptr;
    AreaOutline* areaOutline = nullptr;
    AreaOutlinePanel* areaOutlinePanel = nullptr;
    WorkControl* workControl = nullptr;
    WorkView* workView = nullptr;
    QuitWorkModal* quitWorkModal = nullptr;
    SectionInfoPanel* sectionInfoPanel = nullptr;
    WorkScreenExclusions exclusions;
    WorkScreenGeo geo;
    WorkScreenMap map;
    bool started = false;
};

}  // namespace tarvisk
