// The worked area on screen: Start lays strips behind the implement, the bar counts them, the section
// tiles switch a section by hand, the feature strip hides with the bar, and a viewed work shows what
// was worked without the recording buttons. The engine's frame times of the drive are printed.
#include "GuiFixture.h"

#include "coverage/CultivationManager.h"
#include "coverage/CultivationObject.h"
#include "coverage/SectionObject.h"
#include "engine/Engine.h"
#include "engine/scene/Camera.h"
#include "engine/time/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace tarvisk::frontend {
namespace {

using Clock = std::chrono::steady_clock;

// The large-coverage case's size: a big farm's season on one work.
constexpr double kLargeCoverageHectares = 520.0;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The engine's own work per frame, timed around the frame loop's hooks: the physics steps, the updates,
// the timers (between the updates and the late updates), the late updates, the whole frame from input
// to the end of the frame, and the scene's hand-over to the render thread (the window's synchronisation,
// QML items included).
struct FrameTimes {
    std::mutex lock;
    std::vector<double> fixed, update, timers, late, frame, sync;
    Clock::time_point frameStart, updateEnd, syncStart;
    double fixedSum = 0.0;
    bool recording = false;

    static void Print(const char* what, std::vector<double> ms) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        double sum = 0.0;
        for (double v : ms) sum += v;
        const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
        std::printf("[ frames   ] %-12s mean %7.3f ms  median %7.3f  p95 %7.3f  max %7.3f  (%zu frames)\n", what,
                    sum / ms.size(), at(0.5), at(0.95), ms.back(), ms.size());
    }
    void PrintAll(double seconds) {
        std::lock_guard<std::mutex> guard(lock);
        std::printf("[ frames   ] %zu engine frames in %.1f s\n", frame.size(), seconds);
        Print("physics", fixed);
        Print("update", update);
        Print("timers", timers);
        Print("late update", late);
        Print("frame", frame);
        Print("render sync", sync);
    }
};

// Wraps the frame loop's hooks and the window's synchronisation; Restore puts the hooks back.
class FrameTimer {
public:
    FrameTimer(engine::FrameLoop& loop, QQuickWindow& window) : loop(loop), times(std::make_shared<FrameTimes>()) {
        begin = loop.beginFrame;
        fixed = loop.fixedStep;
        update = loop.update;
        late = loop.lateUpdate;
        end = loop.endOfFrame;
        auto t = times;
        loop.beginFrame = [t, f = begin] {
            t->frameStart = Clock::now();
            t->fixedSum = 0.0;
            if (f) f();
        };
        loop.fixedStep = [t, f = fixed] {
            const auto start = Clock::now();
            if (f) f();
            t->fixedSum += MsSince(start);
        };
        loop.update = [t, f = update] {
            const auto start = Clock::now();
            if (f) f();
            t->updateEnd = Clock::now();
            std::lock_guard<std::mutex> guard(t->lock);
            if (t->recording)
                t->update.push_back(std::chrono::duration<double, std::milli>(t->updateEnd - start).count());
        };
        loop.lateUpdate = [t, f = late] {
            const auto start = Clock::now();
            const double timers = std::chrono::duration<double, std::milli>(start - t->updateEnd).count();
            if (f) f();
            const double lateMs = MsSince(start);
            std::lock_guard<std::mutex> guard(t->lock);
            if (!t->recording) return;
            t->timers.push_back(timers);
            t->late.push_back(lateMs);
        };
        loop.endOfFrame = [t, f = end] {
            if (f) f();
            std::lock_guard<std::mutex> guard(t->lock);
            if (!t->recording) return;
            t->fixed.push_back(t->fixedSum);
            t->frame.push_back(MsSince(t->frameStart));
        };
        QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window,
                         [t] { t->syncStart = Clock::now(); }, Qt::DirectConnection);
        QObject::connect(&window, &QQuickWindow::afterSynchronizing, &window, [t] {
            const double ms = MsSince(t->syncStart);
            std::lock_guard<std::mutex> guard(t->lock);
            if (t->recording) t->sync.push_back(ms);
        }, Qt::DirectConnection);
    }
    ~FrameTimer() { Restore(); }

    void Record(bool on) {
        std::lock_guard<std::mutex> guard(times->lock);
        times->recording = on;
    }
    void Restore() {
        if (restored) return;
        restored = true;
        Record(false);
        loop.beginFrame = begin;
        loop.fixedStep = fixed;
        loop.update = update;
        loop.lateUpdate = late;
        loop.endOfFrame = end;
    }
    FrameTimes& Times() { return *times; }

private:
    engine::FrameLoop& loop;
    std::shared_ptr<FrameTimes> times;
    std::function<void()> begin, fixed, update, late, end;
    bool restored = false;
};

// The coverage colour over the green ground: strong red and green, little blue, more red than green
// (the ground has more green than red; the red of a switched-off section has no green).
bool IsStripColour(const QColor& c) {
    return c.red() > 150 && c.green() > 120 && c.blue() < 130 && c.red() > c.green();
}

// The hectares a bar text such as "0.02 ha" shows; -1 when it shows no number.
double Hectares(const QString& text) {
    bool ok = false;
    const double ha = text.section(' ', 0, 0).toDouble(&ok);
    return ok ? ha : -1.0;
}

TEST_F(GuiFlow, StartLaysWorkedStripsBehindTheImplementAndTheSectionTilesSwitchASectionByHand) {
    WorkScreen* work = OpenNewWork();
    ASSERT_NE(work, nullptr);
    CultivationManager* coverage = work->GetCultivationManager();
    ASSERT_NE(coverage, nullptr);
    FrameTimer timer(app->Host().GetEngine().loop(), *window);

    const QString start = QStringLiteral("Canvas/MainBar/StartButton");
    ASSERT_TRUE(WaitFor([&] { return app->Bridge().interactable(start); })) << "the start button stays off";
    Tap(start);
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/MainBar/StopButton") != nullptr; })) << "Start did not turn to Stop";
    EXPECT_EQ(Item(start), nullptr);
    EXPECT_TRUE(coverage->GetCultivationStatus());

    // A short drive: the bar's area grows past zero in hectares, the efficiency with it.
    timer.Record(true);
    const auto recorded = Clock::now();
    ASSERT_TRUE(WaitFor([&] { return Hectares(app->Bridge().text("Canvas/MainBar/AreaText")) > 0.0; }))
        << "the bar shows " << app->Bridge().text("Canvas/MainBar/AreaText").toStdString() << " after "
        << coverage->GetCultivatedArea() << " m²";
    EXPECT_GT(coverage->GetCultivatedArea(), 50.0f);
    EXPECT_NE(app->Bridge().text("Canvas/MainBar/EfficiencyText"), QStringLiteral("0%"));
    timer.Record(false);
    const double drive = MsSince(recorded) / 1000.0;

    // The strips are drawn behind the implement: the camera chases the vehicle, so below the implement on
    // screen, above the bar.
    const QImage shot = Shot("worked-strips");
    engine::Camera* camera = work->Camera();
    ASSERT_NE(camera, nullptr);
    const engine::Vector3 implement = camera->WorldToScreenPoint(work->GetActuator()->GetModelPosition());
    const int implementY = shot.height() - static_cast<int>(implement.y);
    ASSERT_GT(implementY, 100);
    ASSERT_LT(implementY, shot.height() - 120);
    int stripPixels = 0;
    for (int y = implementY + 10; y < shot.height() - 100; ++y)
        for (int x = 200; x < shot.width() - 100; ++x)
            if (IsStripColour(shot.pixelColor(x, y))) ++stripPixels;
    EXPECT_GT(stripPixels, 2000) << "no worked strip behind the implement";
    int aheadPixels = 0;
    for (int y = 100; y < implementY - 60; ++y)
        for (int x = 200; x < shot.width() - 100; ++x)
            if (IsStripColour(shot.pixelColor(x, y))) ++aheadPixels;
    EXPECT_LT(aheadPixels, stripPixels / 10) << "strips ahead of the implement";

    // The information window counts the working time while recording and moving.
    Tap("Canvas/MainBar/InfoButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/MainBar/InfoWindow/CultivationTimeText") != nullptr; }));
    EXPECT_TRUE(WaitFor([&] {
        return app->Bridge().text("Canvas/MainBar/InfoWindow/CultivationTimeText") != QStringLiteral("00h 00m 00s");
    })) << "no working time counted";
    EXPECT_GT(Hectares(app->Bridge().text("Canvas/MainBar/InfoWindow/AreaText")), 0.0);
    Shot("worked-info");
    Tap("Canvas/MainBar/InfoWindow/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/MainBar/InfoWindow") == nullptr; }));

    // The section tiles, from the button beside the efficiency: one per section, all working.
    Actuator* actuator = work->GetActuator();
    const int sections = static_cast<int>(actuator->sectionObjList.size());
    ASSERT_EQ(sections, 8);
    Tap("Canvas/MainBar/SectionInfoButton");
    const QString tiles = QStringLiteral("Canvas/SectionInfoPanel/Content/Item");
    ASSERT_TRUE(WaitFor([&] { return Item(tiles + QString::number(sections)) != nullptr; })) << "no section tiles";
    for (int n = 1; n <= sections; ++n) {
        EXPECT_NE(Item(tiles + QString::number(n)), nullptr) << n;
        EXPECT_EQ(app->Bridge().text(tiles + QString::number(n) + "/Label"), QString::number(n) + ":");
    }
    EXPECT_NE(app->Bridge().offsetY(QStringLiteral("Canvas/MainBar/SectionInfoButton")), 0.0) << "not raised";
    ASSERT_TRUE(app->Bridge().isOn(QStringLiteral("Canvas/SectionInfoPanel/AutoToggle")));
    Shot("section-tiles");

    // Section 3 by hand, off: held off while the rest are frozen on.
    const QString third = tiles + "3";
    ASSERT_TRUE(WaitFor([&] { return actuator->GetSectionsState()[2]; })) << "section 3 does not work";
    Tap(third);
    ASSERT_TRUE(WaitFor([&] { return !actuator->GetSectionsState()[2]; })) << "section 3 stays on";
    EXPECT_EQ(actuator->sectionObjList[2]->controlMode, ControlMode::manual);
    EXPECT_FALSE(app->Bridge().isOn(QStringLiteral("Canvas/SectionInfoPanel/AutoToggle")));
    ASSERT_TRUE(WaitFor([&] {
        const QColor face = app->Bridge().color(third + "/Image");
        return face.red() > face.blue();
    })) << "the tile is not red";
    EXPECT_TRUE(actuator->GetSectionsState()[3]);
    ExpectAllControlsBound("MainScene, section tiles open");
    Shot("section-manual-off");

    Tap("Canvas/SectionInfoPanel/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/SectionInfoPanel") == nullptr; }));

    // The feature strip goes with the main bar when the bar is hidden, and comes back with it.
    engine::Control& mainBar = app->Host().GetEngine().controls().root().Get("MainBar");
    ASSERT_NE(Item("Canvas/MainBar/AreaOutlineButton"), nullptr);
    mainBar.SetVisible(false);
    EXPECT_TRUE(WaitFor([&] { return Item("Canvas/MainBar/AreaOutlineButton") == nullptr; })) << "the strip stays";
    EXPECT_EQ(Item("Canvas/MainBar/CameraButton"), nullptr);
    Shot("main-bar-hidden");
    mainBar.SetVisible(true);
    EXPECT_TRUE(WaitFor([&] { return Item("Canvas/MainBar/AreaOutlineButton") != nullptr; }));
    Tap("Canvas/MainBar/StopButton");
    ASSERT_TRUE(WaitFor([&] { return Item(start) != nullptr; })) << "Stop did not turn to Start";
    EXPECT_FALSE(coverage->GetCultivationStatus());

    timer.Restore();
    timer.Times().PrintAll(drive);

    // Saved on the way out; viewed from the archive it shows the worked area, without the recording buttons.
    const float worked = coverage->GetCultivatedArea();
    Tap("quitButton");
    Tap("Canvas/QuitWorkModal/AcceptButton");
    ASSERT_TRUE(OnScreen("EntryScene"));
    Tap("Canvas/EntryMenu/ArchiveButton");
    Tap("Canvas/ArchiveModal/FileList/List/Content/Item0/Button");
    Tap("Canvas/ArchiveModal/ArchiveButton");
    ASSERT_TRUE(OnScreen("MainScene"));
    ASSERT_TRUE(app->Host().GetSettings().ArchiveMode());
    WorkScreen* viewed = app->Host().GetWorkScreen();
    ASSERT_NE(viewed, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/MainBar/AreaText") != nullptr; }));
    EXPECT_FLOAT_EQ(viewed->GetCultivationManager()->GetCultivatedArea(), worked);
    EXPECT_TRUE(WaitFor([&] { return Hectares(app->Bridge().text("Canvas/MainBar/AreaText")) > 0.0; }))
        << "the viewed work's bar shows " << app->Bridge().text("Canvas/MainBar/AreaText").toStdString();
    EXPECT_EQ(Item(start), nullptr);
    EXPECT_EQ(Item("Canvas/MainBar/StopButton"), nullptr);
    EXPECT_FALSE(app->Bridge().interactable(QStringLiteral("Canvas/MainBar/SectionInfoButton")))
        << "a viewed work has no implement";
    Tap("Canvas/MainBar/InfoButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/MainBar/InfoWindow/CloseButton") != nullptr; }));
    EXPECT_EQ(Item("Canvas/MainBar/InfoWindow/RemoveButton"), nullptr);
    ExpectAllControlsBound("MainScene, viewed work");
    Shot("viewed-work");
    Tap("Canvas/MainBar/InfoWindow/CloseButton");
    Tap("quitButton");
    Tap("Canvas/QuitWorkModal/AcceptButton");
    ASSERT_TRUE(OnScreen("EntryScene"));
}

// A large season's coverage on one work: passes of strips as the recording lays them (6 m wide, a quad
// every 0.3 m), restored beside the vehicle, then the engine's frame work with all of it drawn.
TEST_F(GuiFlow, TheEnginesFrameWorkWithALargeWorkedAreaOnScreen) {
    constexpr double hectares = kLargeCoverageHectares;
    constexpr float width = 6.0f, step = 0.3f, length = 1000.0f;
    WorkScreen* work = OpenNewWork();
    ASSERT_NE(work, nullptr);
    CultivationManager* coverage = work->GetCultivationManager();
    ASSERT_NE(coverage, nullptr);

    const engine::Vector3 at = work->GetVehicle()->GetModelPivotPointPosition();
    const int passes = static_cast<int>(std::ceil(hectares * 10000.0 / (width * length)));
    const auto built = Clock::now();
    for (int p = 0; p < passes; ++p) {
        // Side by side east of the vehicle's track, 10 m clear of it, the first 50 m behind it.
        const float x0 = at.x + 10.0f + width * static_cast<float>(p);
        auto vertices = std::make_shared<std::vector<engine::Vector3>>();
        vertices->reserve(static_cast<std::size_t>(length / step) * 6);
        for (float z = 0.0f; z + step <= length + 1e-3f; z += step) {
            const float z0 = at.z - 50.0f + z, z1 = z0 + step;
            const float y = CultivationManager::areaPointY;
            vertices->insert(vertices->end(), {{x0, y, z0}, {x0, y, z1}, {x0 + width, y, z1},
                                               {x0, y, z0}, {x0 + width, y, z1}, {x0 + width, y, z0}});
        }
        CultivationObject* pass = CultivationObject::Init(coverage->node());
        ASSERT_NE(pass, nullptr);
        pass->InitMeshes(MeshStruct{std::move(vertices)});
        pass->totalArea = width * length;
        coverage->cultivationList.push_back(pass);
    }
    std::printf("[ coverage ] %.0f ha in %d passes, %zu meshes, restored in %.0f ms\n",
                coverage->GetCultivatedArea() / 10000.0, passes, [&] {
                    std::size_t meshes = 0;
                    for (const CultivationObject* pass : coverage->cultivationList)
                        meshes += pass->meshHolderList.size();
                    return meshes;
                }(), MsSince(built));
    ASSERT_TRUE(WaitFor([&] { return Hectares(app->Bridge().text("Canvas/MainBar/AreaText")) >= hectares * 0.99; }))
        << "the bar shows " << app->Bridge().text("Canvas/MainBar/AreaText").toStdString();

    // Driving beside it, sections casting over it, the picture drawn.
    FrameTimer timer(app->Host().GetEngine().loop(), *window);
    QTest::qWait(2000);
    timer.Record(true);
    const auto recorded = Clock::now();
    QTest::qWait(5000);
    timer.Restore();
    timer.Times().PrintAll(MsSince(recorded) / 1000.0);
    const QImage shot = Shot("large-worked-area");
    int stripPixels = 0;
    for (int y = 100; y < shot.height() - 100; y += 3)
        for (int x = 200; x < shot.width() - 100; x += 3)
            if (IsStripColour(shot.pixelColor(x, y))) ++stripPixels;
    EXPECT_GT(stripPixels, 500) << "the worked area is not drawn";
}

}  // namespace
}  // namespace tarvisk::frontend
