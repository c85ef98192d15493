#include "app/WorkScreen.h"

#include "app/AppControl.h"
#include "app/ScreenParts.h"
#include "ui/KeyboardInterface.h"
#include "app/BackendComLink.h"
#include "app/BluetoothObserver.h"
#include "app/CultivationRecordLink.h"
#include "app/panels/EnableBluetoothModal.h"
#include "app/WorkControl.h"
#include "app/WorkScreenFieldAreas.h"
#include "app/WorkStorageFiles.h"
#include "backend/panels/ConnectivityPanel.h"
#include "backend/panels/TelemetryActivationCtrl.h"
#include "backend/BackendCom.h"
#include "coverage/Actuator.h"
#include "coverage/CultivationManager.h"
#include "coverage/CultivationObject.h"
#include "coverage/CultivationReference.h"
#include "coverage/CurtainObject.h"
#include "coverage/ImplementTemplates.h"
#include "coverage/MeshHolder.h"
#include "coverage/PinMarker.h"
#include "coverage/PolygonObject.h"
#include "coverage/SectionTemplates.h"
#include "coverage/panels/SectionInfoPanel.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "field/AreaOutline.h"
#include "field/StandbyBoundary.h"
#include "field/panels/ExcludeAreaPanel.h"
#include "geo/panels/ImportPanel.h"
#include "guidance/PathManager.h"
#include "guidance/PathObject.h"
#include "guidance/panels/DistanceMeter.h"
#include "guidance/panels/RefLinePanel.h"
#include "mapview/WorkView.h"
#include "mapview/panels/CameraView.h"
#include "settings/Settings.h"
#include "steering/BackendWheelMotor.h"
#include "steering/Steering.h"
#include "storage/panels/QuitWorkModal.h"
#include "turns/panels/AutoTurnPanel.h"
#include "ui/FunctionButtons.h"
#include "ui/MainBar.h"
#include "ui/RibbonButton.h"
#include "ui/TopBar.h"
#include "vehicle/Compensator.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleTemplates.h"

#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tarvisk {

WorkScreen::WorkScreen(engine::Engine& engine, Settings& settings, const engine::DataDirectory& dataDirectory)
    : WorkScreen(engine, settings, dataDirectory, Options{}) {}

WorkScreen::WorkScreen(engine::Engine& engine, Settings& settings, const engine::DataDirectory& dataDirectory,
                       Options options)
    : eng(engine), settings(settings), dataDirectory(dataDirectory), options(options) {}

WorkScreen::~WorkScreen() { Stop(); }

namespace {

// Registers a set of default templates, keeping those of `names` that were registered before.
template <class Register>
void FillGaps(engine::ObjectTemplates& templates, std::initializer_list<const char*> names, Register registerDefaults) {
    std::vector<std::pair<std::string, engine::ObjectTemplates::Factory>> kept;
    for (const char* name : names)
        if (const auto* factory = templates.Get(name)) kept.emplace_back(name, *factory);
    if (kept.size() == names.size()) return;
    registerDefaults(templates);
    for (auto& [name, factory] : kept) templates.Register(name, std::move(factory));
}

} // namespace

void WorkScreen::RegisterTemplates(engine::Engine& engine) {
    // A front end that brings its own looks registers them first; these fill the gaps.
    engine::ObjectTemplates& templates = engine.templates();
    FillGaps(templates, {Vehicle::tractorTemplate, Vehicle::harvesterTemplate}, VehicleTemplates::RegisterTemplates);
    FillGaps(templates, {PinMarker::templateName, CurtainObject::templateName, ImplementTemplates::drawbarName},
             ImplementTemplates::RegisterTemplates);
    FillGaps(templates, {SectionTemplates::sectionObjectName}, SectionTemplates::RegisterTemplate);
    FillGaps(templates, {PathObject::templateName, MeshHolder::templateName}, PathObject::RegisterTemplate);
    FillGaps(templates, {CultivationObject::templateName}, CultivationObject::RegisterTemplate);
    FillGaps(templates, {PolygonObject::templateName}, PolygonObject::RegisterTemplate);
}

void WorkScreen::Build() {
    if (root) return;
    RegisterTemplates(eng);

    backendCom = std::make_unique<BackendCom>(ScreenParts::LinkConfig(settings, options.tcpPort, options.udpPort));
    link = std::make_unique<BackendComLink>(*backendCom);
    wheelMotor = std::make_unique<BackendWheelMotor>(*backendCom);
    if (!options.store && !ownStore) ownStore = std::make_unique<WorkStorageFiles>(dataDirectory);
    IWorkFileStore* store = options.store ? options.store : ownStore.get();

    engine::Scene& scene = eng.scene();
    root = &scene.CreateNode(rootName);

    engine::Node& cameraNode = scene.CreateNode(cameraName, root);
    cameraNode.SetTag("MainCamera");
    camera = &cameraNode.AddComponent<engine::Camera>();

    mainBoundary = &StandbyBoundary::Create(scene, root);

    vehicle = Vehicle::Create(*root, settings);
    if (vehicle) actuator = Actuator::Create(*root, *vehicle, settings, Actuator::SendThrough(*backendCom));
    if (vehicle) compensator = std::make_unique<Compensator>(vehicle, actuator);
    status.vehicle = vehicle;

    // The coverage record; its strips are the "Cultivation" surfaces the sections' rays meet.
    engine::Node& coverageNode = scene.CreateNode("CultivationManager", root);
    cultivationManager = &coverageNode.AddComponent<CultivationManager>();
    cultivationManager->actuator = actuator;
    cultivationManager->vehicle = vehicle;

    IWorkScreenUi* ui = options.ui;
    MainBar* screenMainBar = nullptr;
    if (!ui) {
        // The bars and panels on the engine's controls; the front end draws them by their paths.
        engine::Control& canvas = eng.controls().root();
        engine::Node& uiNode = scene.CreateNode("Bars", root);
        auto& topBar = uiNode.AddComponent<TopBar>(canvas);
        topBar.SetWork(settings.WorkFileName().value_or(std::string()), settings.ArchiveMode());
        auto& mainBar = uiNode.AddComponent<MainBar>(canvas);
        mainBar.settings = &settings;
        mainBar.vehicle = vehicle;
        mainBar.actuator = actuator;
        cultivationRecord = std::make_unique<CultivationRecordLink>(*cultivationManager);
        mainBar.cultivationManager = cultivationRecord.get();
        screenMainBar = &mainBar;
        auto& functionButtons = uiNode.AddComponent<FunctionButtons>(canvas, &mainBar, backendCom.get());
        auto& connectivity = uiNode.AddComponent<ConnectivityPanel>(canvas, backendCom.get());
        uiNode.AddComponent<TelemetryActivationCtrl>(canvas, settings, backendCom.get());
        bars = std::make_unique<WorkScreenBars>(status, topBar, mainBar, functionButtons, connectivity);
        ui = bars.get();
    }

    engine::Node& steeringNode = scene.CreateNode("Steering", root);
    steering = &steeringNode.AddComponent<Steering>();
    steering->backend = wheelMotor.get();
    steering->vehicle = vehicle;
    steering->settings = &settings;
    // The steering button of the main bar follows the controller's state through its sprites.
    if (engine::Control* bar = eng.controls().root().FindChild(MainBar::rootName)) {
        steering->ribbonButton = &bar->Add<engine::Button>("SteeringButton");
        steering->featureDisabledIcon = "steering_disabled";
        steering->featureOnIcon = "steering_on";
        steering->featureOffIcon = "steering_off";
    }

    // The guidance lines; engaging the steering without a path of its own follows their followed line.
    engine::Node& pathNode = scene.CreateNode("PathManager", root);
    pathManager = &pathNode.AddComponent<PathManager>();
    pathManager->vehicle = vehicle;
    pathManager->actuator = actuator;
    pathManager->steering = steering;
    steering->closestPathSource = [lines = pathManager, alive = pathNode.weak()]() -> Steering::Path {
        const std::shared_ptr<engine::Node> node = alive.lock();
        return node && !node->destroyed() ? lines->GetClosestPath() : nullptr;
    };
    // A new width or shift moves every parallel: the followed line is found afresh.
    if (screenMainBar)
        screenMainBar->pathGeometryChanged.AddListener([lines = pathManager, alive = pathNode.weak()] {
            const std::shared_ptr<engine::Node> node = alive.lock();
            if (node && !node->destroyed()) lines->CleanClosestPathInfo();
        });

    engine::Node& controlNode = scene.CreateNode("WorkControl", root);
    workControl = &controlNode.AddComponent<WorkControl>();
    workControl->settings = &settings;
    workControl->backendCom = link.get();
    workControl->store = store;
    workControl->ui = ui;
    workControl->compensator = compensator.get();
    workControl->steering = steering;
    workControl->actuator = actuator;
    workControl->pathManager = pathManager;
    workControl->cultivationManager = cultivationManager;

    // The back key asks before leaving; the quit dialog saves first (not for a viewed work).
    engine::Control& canvas = eng.controls().root();
    engine::Node& dialogs = scene.CreateNode("Dialogs", root);
    quitWorkModal = &dialogs.AddComponent<QuitWorkModal>(canvas, settings);
    quitWorkModal->workControl = workControl;
    quitWorkModal->goToEntryScreen = [] { AppControl::GoToEntryScreen(); };
    auto& bluetoothModal = dialogs.AddComponent<EnableBluetoothModal>(canvas);
    dialogs.AddComponent<BluetoothObserver>(bluetoothModal);

    // The guidance-line panel, opened by the main bar's line button, and the distance display it switches on.
    // Under the lines' node, so that they go before the lines they listen to.
    engine::Node& guidancePanels = scene.CreateNode("GuidancePanels", &pathManager->node());
    auto& distanceMeter = guidancePanels.AddComponent<DistanceMeter>(canvas);
    distanceMeter.pathManager = pathManager;
    distanceMeter.steering = steering;
    auto& refLinePanel = guidancePanels.AddComponent<RefLinePanel>(canvas, *pathManager);
    refLinePanel.settings = &settings;
    refLinePanel.distanceMeter = &distanceMeter;
    refLinePanel.utmSource = [control = workControl] { return control->GetUtmObject(); };
    if (screenMainBar) {
        refLinePanel.mainBarButton = screenMainBar->refLineButton;
        screenMainBar->RegisterFeature(MainBar::Feature::RefLine,
                                       {[panel = &refLinePanel] { panel->TogglePanel(); },
                                        [panel = &refLinePanel] { return panel->featureActive; },
                                        [panel = &refLinePanel] { panel->PanelClose(); }});
    }

    // The section tiles, opened from the bar beside the efficiency they break down.
    if (actuator) {
        engine::Node& coveragePanels = scene.CreateNode("CoveragePanels", root);
        auto& sectionInfoPanel = coveragePanels.AddComponent<SectionInfoPanel>(canvas);
        sectionInfoPanel.SetActuator(actuator);
        this->sectionInfoPanel = &sectionInfoPanel;
        if (screenMainBar) {
            engine::Button& button = screenMainBar->FeatureButton(MainBar::Feature::SectionInfo);
            button.SetSprite("section_info");
            sectionInfoPanel.SetToggleButton(&button);
            screenMainBar->RegisterFeature(MainBar::Feature::SectionInfo,
                                           {[panel = &sectionInfoPanel] { panel->TogglePanel(); },
                                            [panel = &sectionInfoPanel] { return panel->IsActive(); },
                                            [panel = &sectionInfoPanel] { panel->SetActive(false); }});
        }
    }

    // Following coverage: the nearest finished pass becomes the guidance line, behind the bar's edge button.
    auto& coverageReference = guidancePanels.AddComponent<CultivationReference>();
    coverageReference.cultivationManager = cultivationManager;
    coverageReference.pathManager = pathManager;
    coverageReference.vehicle = vehicle;
    coverageReference.actuator = actuator;
    coverageReference.settings = &settings;
    coverageReference.showDistanceMeter = [meter = &distanceMeter] { meter->Show(); };
    coverageReference.hideDistanceMeter = [meter = &distanceMeter] { meter->Hide(); };
    refLinePanel.ownLineChosen = [reference = &coverageReference] { reference->StopCultivationReference(); };
    if (screenMainBar) {
        engine::Button& button = screenMainBar->FeatureButton(MainBar::Feature::CultivationRef);
        coverageReference.ribbonButton = &button;
        coverageReference.onStateChanged = [ribbon = std::make_shared<RibbonButton>(button)](bool on) {
            on ? ribbon->SetActive() : ribbon->SetInactive();
        };
        screenMainBar->RegisterFeature(MainBar::Feature::CultivationRef,
                                       {[reference = &coverageReference, panel = &refLinePanel] {
                                            reference->ToggleFeature();
                                            panel->ReloadList();
                                        },
                                        [reference = &coverageReference] { return reference->featureState; },
                                        [reference = &coverageReference] { reference->StopCultivationReference(); }});
    }

    // The headland turns, shown while auto-steer is engaged; a change of width or shift rebuilds the target.
    engine::Node& turnNode = scene.CreateNode("AutoTurn", root);
    autoTurnPanel = &turnNode.AddComponent<AutoTurnPanel>(canvas);
    autoTurnPanel->pathManager = pathManager;
    autoTurnPanel->steeringModule = steering;
    autoTurnPanel->vehicle = vehicle;
    autoTurnPanel->settings = &settings;
    if (screenMainBar)
        screenMainBar->pathGeometryChanged.AddListener([panel = autoTurnPanel, alive = turnNode.weak()] {
            const std::shared_ptr<engine::Node> node = alive.lock();
            if (node && !node->destroyed()) panel->RefreshGeometry();
        });

    // The USB camera's picture, behind the main bar's camera button.
    auto& cameraView = dialogs.AddComponent<CameraView>(canvas, settings, eng.services.usbCameraManager);
    if (screenMainBar) {
        cameraView.mainBarButton = &screenMainBar->FeatureButton(MainBar::Feature::Camera);
        screenMainBar->RegisterFeature(MainBar::Feature::Camera, {[view = &cameraView] { view->ToggleFeature(); },
                                                                  [view = &cameraView] { return view->active; },
                                                                  [view = &cameraView] {
                                                                      if (view->active) view->ToggleFeature();
                                                                  }});
    }

    // Last, so that the camera is placed after everything else has moved this frame.
    workView = &WorkView::Create(*root, vehicle ? &vehicle->node() : nullptr, eng.controls().root());

    // The field areas and their panel (on the work view's camera and ground taps); the work's areas go to them.
    const WorkScreenFieldAreas fieldAreas =
        WorkScreenFieldAreas::Build(*root, mainBoundary, actuator, settings, canvas, screenMainBar, *workView);
    areaOutline = fieldAreas.areaOutline;
    areaOutlinePanel = fieldAreas.panel;
    workControl->areaOutline = areaOutline;

    // Exclusion areas and points, behind their main-bar buttons; the work controller hands their records over.
    // An exclusion area can be made from a field area's outline (both live under the screen's root).
    auto areaOutlines = [areas = areaOutline] {
        std::vector<ExcludeAreaPanel::NamedOutline> outlines;
        if (areas)
            for (AreaOutline::Outline& outline : areas->GetOutlines())
                outlines.push_back({std::move(outline.name), std::move(outline.outer), std::move(outline.holes)});
        return outlines;
    };
    exclusions = WorkScreenExclusions::Build(
        eng, *root, canvas, {settings, pathManager, actuator, vehicle, workView, screenMainBar, areaOutlines});
    workControl->excludeManager = exclusions.excludeManager;
    workControl->pointsManager = exclusions.pointsManager;

    // Geo files in and out, behind the main bar's import and export buttons. An imported area taken as a
    // field boundary becomes a field area (outline only: field areas have no holes).
    ImportPanel::Boundaries boundaries;
    std::function<std::vector<SerializableAreaObject>()> boundaryRecords;
    if (areaOutline) {
        boundaries.names = [areas = areaOutline] { return areas->GetAllNames(); };
        boundaries.add = [areas = areaOutline](const std::string& name, const std::vector<engine::Vector3>& outer,
                                               const std::vector<std::vector<engine::Vector3>>&) {
            std::span<const engine::Vector3> ring(outer);
            // Imported rings come closed; a field area closes its outline itself.
            if (ring.size() > 1 && ring.front().ExactlyEquals(ring.back())) ring = ring.first(ring.size() - 1);
            return areas->AddArea(name, ring) == AreaOutline::AreaError::none;
        };
        boundaryRecords = [areas = areaOutline] { return areas->SerializeAreaObjects(); };
    }
    geo = WorkScreenGeo::Build(*root, canvas,
                               {workControl, pathManager, exclusions.excludeManager, exclusions.pointsManager,
                                screenMainBar, settings.ArchiveMode(), std::move(boundaries),
                                std::move(boundaryRecords)});
    // The map under the field and the minimap, behind the main bar's map button, once the frame is known.
    map = WorkScreenMap::Build(eng, *root, canvas, {settings, camera, vehicle, workControl, screenMainBar});

    KeyboardInterface& keyboard = ScreenParts::Finish(eng, dialogs, settings, quitWorkModal);
    keyboard.steeringModule = steering;
    keyboard.autoTurnPanel = autoTurnPanel;
}

void WorkScreen::Start() {
    if (started) return;
    Build();
    started = true;
    // The work is open before the link can bring its first event.
    workControl->Start();
    backendCom->Enable(eng.timers());
}

void WorkScreen::Stop() {
    if (!root) return;
    // After Disable no listener call runs or is still to come.
    if (backendCom) backendCom->Disable();
    if (workControl) workControl->Stop();
    TearDown();
    started = false;
}

void WorkScreen::TearDown() {
    status.vehicle = nullptr;
    // The scene objects go first: the implement sends its relays through the link.
    if (root && !root->destroyed()) root->DestroyImmediate();
    root = nullptr;
    camera = nullptr;
    mainBoundary = nullptr;
    vehicle = nullptr;
    actuator = nullptr;
    cultivationManager = nullptr;
    steering = nullptr;
    pathManager = nullptr;
    autoTurnPanel = nullptr;
    areaOutline = nullptr;
    areaOutlinePanel = nullptr;
    workControl = nullptr;
    workView = nullptr;
    quitWorkModal = nullptr;
    sectionInfoPanel = nullptr;
    exclusions = {};
    geo = {};
    map = {};
    bars.reset();
    cultivationRecord.reset();
    compensator.reset();
    wheelMotor.reset();
    link.reset();
    backendCom.reset();
}

}  // namespace tarvisk
