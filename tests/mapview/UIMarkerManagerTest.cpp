#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/scene/Camera.h"
#include "engine/time/ManualClock.h"
#include "mapview/UIMarkerManager.h"
#include "support/FrameLoopDriver.h"

namespace tarvisk {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using testing::FrameLoopDriver;

// The camera at the origin looks north (+Z); the canvas has two pixels to a unit.
class UIMarkerManagerTest : public ::testing::Test {
protected:
    UIMarkerManagerTest() { eng.controls().SetScreen(1280, 800, 2); }

    void Frame() { FrameLoopDriver::RunFrames(eng.loop(), clock, 1, 0.02); }
    Vector2 CanvasPoint(Vector3 world) { return eng.controls().ScreenToCanvas(camera.WorldToScreenPoint(world)); }
    engine::Panel& Area() { return eng.controls().Get<engine::Panel>("Canvas/UIMarkers"); }

    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::Camera& camera = eng.scene().CreateNode("Camera").AddComponent<engine::Camera>();
    // A control of the screen made before the labels.
    engine::Panel& other = eng.controls().root().Add<engine::Panel>("Other");
    engine::Node& managerNode = eng.scene().CreateNode("Markers");
    UIMarkerManager& manager = managerNode.AddComponent<UIMarkerManager>(eng.controls().root());
};

TEST_F(UIMarkerManagerTest, ALabelHidesOnlyMoreThanTenMetresBehindTheCamera) {
    struct Case {
        float z;
        bool shownLookingNorth;
    };
    const Case cases[] = {{20.0f, true}, {-5.0f, true}, {-9.9f, true}, {-10.1f, false}, {-40.0f, false}};
    std::vector<UIMarker*> markers;
    for (const Case& c : cases) markers.push_back(manager.AddMarker({0, 0, c.z}, "p"));
    Frame();
    for (std::size_t i = 0; i < markers.size(); ++i)
        EXPECT_EQ(markers[i]->GetTransform().IsVisible(), cases[i].shownLookingNorth) << cases[i].z;

    // Turned round, the labels behind are in front; turned back, they hide again.
    camera.node().SetRotation(Quaternion::Euler(0, 180, 0));
    Frame();
    for (std::size_t i = 0; i < markers.size(); ++i)
        EXPECT_EQ(markers[i]->GetTransform().IsVisible(), cases[i].z <= 10.0f) << cases[i].z;
    camera.node().SetRotation(Quaternion::identity());
    Frame();
    for (std::size_t i = 0; i < markers.size(); ++i)
        EXPECT_EQ(markers[i]->GetTransform().IsVisible(), cases[i].shownLookingNorth) << cases[i].z;
}

TEST_F(UIMarkerManagerTest, TheNearerLabelIsDrawnOverTheFartherWhateverTheOrderAdded) {
    for (bool nearFirst : {true, false}) {
        UIMarker* a = manager.AddMarker({0, 0, nearFirst ? 10.0f : 30.0f}, "a");
        UIMarker* b = manager.AddMarker({0, 0, nearFirst ? 30.0f : 10.0f}, "b");
        UIMarker* nearer = nearFirst ? a : b;
        UIMarker* farther = nearFirst ? b : a;
        Frame();
        // Later children are drawn on top.
        EXPECT_GT(nearer->GetTransform().GetSiblingIndex(), farther->GetTransform().GetSiblingIndex()) << nearFirst;
        EXPECT_LT(nearer->CompareTo(*farther), 0);

        // From the far side the order turns over.
        camera.node().SetPositionAndRotation({0, 0, 40}, Quaternion::Euler(0, 180, 0));
        Frame();
        EXPECT_LT(nearer->GetTransform().GetSiblingIndex(), farther->GetTransform().GetSiblingIndex()) << nearFirst;
        camera.node().SetPositionAndRotation(Vector3::zero(), Quaternion::identity());
        manager.RemoveMarker(a);
        manager.RemoveMarker(b);
    }
}

TEST_F(UIMarkerManagerTest, ALabelStandsOnItsProjectedPointByTheMiddleOfItsBottomEdge) {
    const Vector3 point(3, 1, 25);
    UIMarker* marker = manager.AddMarker(point, "point_1", Color::red());
    Frame();
    auto expectOn = [&](Vector3 world, const char* what) {
        const Rect r = marker->GetTransform().rect();
        const Vector2 at = CanvasPoint(world);
        EXPECT_NEAR(r.x + r.width * 0.5f, at.x, 1e-3f) << what;
        EXPECT_NEAR(r.yMax(), at.y, 1e-3f) << what;
        EXPECT_TRUE(marker->markerImage->rect() == r) << what;
        EXPECT_TRUE(marker->markerText->rect() == r) << what;
    };
    expectOn(point, "added");
    EXPECT_EQ(marker->markerImage->color(), Color::red());
    EXPECT_EQ(marker->GetText(), "point_1");

    const float width = marker->GetTransform().rect().width;
    marker->SetHeight(40.0f);
    EXPECT_EQ(marker->GetTransform().rect().height, 40.0f);
    EXPECT_EQ(marker->GetTransform().rect().width, width);
    expectOn(point, "taller");

    marker->SetPosition({-6, 0, 12});
    expectOn({-6, 0, 12}, "re-pinned");
    camera.node().SetPosition({2, 5, 0});
    Frame();
    expectOn({-6, 0, 12}, "camera moved");
}

TEST_F(UIMarkerManagerTest, LabelsAndTheirAreaComeAndGoWithTheManager) {
    EXPECT_EQ(UIMarkerManager::self, &manager);
    UIMarker* white = manager.AddMarker({0, 0, 5}, "A");
    UIMarker* keep = manager.AddMarker({0, 0, 6}, "B", Color::green());
    EXPECT_EQ(white->markerImage->color(), Color::white());
    EXPECT_EQ(white->GetTransform().Path(), "Canvas/UIMarkers/UIMarker_1");
    EXPECT_NE(Area().Find("UIMarker_1/Background"), nullptr);
    EXPECT_NE(Area().Find("UIMarker_1/Text"), nullptr);

    manager.RemoveMarker(nullptr);
    manager.RemoveMarker(white);
    EXPECT_EQ(Area().ChildCount(), 1);
    EXPECT_EQ(manager.uiMarkers.size(), 1u);
    EXPECT_EQ(manager.uiMarkers.front().get(), keep);
    // Numbers are not reused, so a binding never meets a new label under an old name.
    EXPECT_EQ(manager.AddMarker({0, 0, 7}, "C")->GetTransform().name(), "UIMarker_3");

    // The area lies under the screen's other controls, and fits the canvas.
    Frame();
    EXPECT_LT(Area().GetSiblingIndex(), other.GetSiblingIndex());
    EXPECT_TRUE(Area().rect() == eng.controls().root().rect());

    managerNode.DestroyImmediate();
    EXPECT_EQ(UIMarkerManager::self, nullptr);
    EXPECT_EQ(eng.controls().Find("Canvas/UIMarkers"), nullptr);
}

}  // namespace
}  // namespace tarvisk
