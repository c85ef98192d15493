/*
 * Sends presses, drags, pinches and button presses to the map panel and checks what becomes of
 * them. The canvas turns a gesture into a new centre or zoom on the fake renderer, or into a
 * marker move, and tells the registered handler; the minimap on the same node decides whether the
 * map keeps following the vehicle. Many tests call the canvas's pointer methods directly in the
 * order down, drag, up. Others go through the controls, to check that these are wired to the same
 * methods.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "mapview/panels/MapCanvasManager.h"
#include "mapview/panels/Minimap.h"
#include "support/FakeMapTileRenderer.h"
#include "support/FrameLoopDriver.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tarvisk {
namespace {

using engine::Vector2;
using testing::FakeMapTileRenderer;
using testing::FrameLoopDriver;

// One object listens to both the canvas and a marker, but each needs its own AddInterfaceHandler
// call; the fixture registers it with the canvas alone. Clicks and updates are kept in order so
// that a test can look at the latest, while marker events are just counted.
struct RecordingHandler : IMapCanvasHandler, IMapMarkerHandler {
    std::vector<engine::LatLon> clicks;
    std::vector<std::int32_t> updates;
    int locationChanges = 0;
    int longPresses = 0;
    void OnMapClick(engine::Vector3, engine::LatLon coordinates) override { clicks.push_back(coordinates); }
    void OnMapUpdate(std::int32_t ev) override { updates.push_back(ev); }
    void OnMarkerLocationChange(MapMarker&, engine::LatLon, engine::LatLon) override { ++locationChanges; }
    void OnMarkerLongPress(MapMarker&) override { ++longPresses; }
};

// Handlers receive the event as a plain integer, and a scoped enum does not convert to one by
// itself, so expected values pass through this cast.
constexpr std::int32_t Ev(MapCanvasManager::MapUpdateEvent ev) { return static_cast<std::int32_t>(ev); }

class MapCanvasManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        map = std::make_shared<FakeMapTileRenderer>();
        // The later zoom checks build on this 16: one press of the zoom-in button must give 16.5.
        map->SetCenter({52.42, 21.95}, 16.0f);
        engine::Node& node = eng.scene().CreateNode("Minimap");
        canvas = &node.AddComponent<MapCanvasManager>(eng.controls().root(), "Minimap", map);
        minimap = &node.AddComponent<Minimap>(*canvas, nullptr);
        // Registered before the renderer reports itself ready, so the handler is already in place
        // for whatever that sets off.
        canvas->AddInterfaceHandler(&handler);
        map->EmitInitialized();
        SerializableUtmObject utm{34, 431000.0, 5808000.0};
        minimap->SetUtm(utm);
        minimap->SetActive(true);
        Frames(1);
    }
    void Frames(int count) { FrameLoopDriver::RunFrames(eng.loop(), clock, count, 0.05); }
    engine::Button& ButtonOf(const std::string& name) {
        return eng.controls().Get<engine::Button>("Canvas/Minimap/" + name);
    }

    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    // Shared with the canvas, so a test can read the centre and zoom that the canvas has set.
    std::shared_ptr<FakeMapTileRenderer> map;
    MapCanvasManager* canvas = nullptr;
    Minimap* minimap = nullptr;
    RecordingHandler handler;
};

enum class Gesture { Tap, Drag, Pinch, DragThenTap };

struct GestureCase {
    Gesture gesture;
    std::size_t clicks;
    bool follows;  // the minimap still follows the vehicle
};

// GoogleTest finds this by the argument's type, which is why it stands in the same namespace, and
// prints the text in place of the struct's raw bytes when a case fails.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << "gesture " << static_cast<int>(c.gesture); }

class MapCanvasGesture : public MapCanvasManagerTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(MapCanvasGesture, OnlyATapWithoutMovementReportsAMapClick) {
    const Vector2 at{100.0f, 120.0f};
    switch (GetParam().gesture) {
        case Gesture::Tap:
            canvas->OnPointerDown(at);
            canvas->OnPointerUp(at);
            break;
        case Gesture::Drag:
            canvas->OnPointerDown(at);
            canvas->OnDrag({110.0f, 130.0f});
            canvas->OnPointerUp({110.0f, 130.0f});
            break;
        case Gesture::Pinch:
            canvas->OnPointerDown(at);
            // The first report of two fingers sets the starting distance, and the second changes
            // it by 60 pixels. The finger itself goes down and up at the same point, so it is the
            // pinch alone that must keep the release from counting as a click.
            canvas->FingerZoom(2, 100.0f);
            canvas->FingerZoom(2, 160.0f);
            canvas->OnPointerUp(at);
            // The fingers are reported gone after the release, so the canvas is still zooming when
            // OnPointerUp arrives.
            canvas->FingerZoom(0, 0.0f);
            break;
        // The movement of the first gesture must not carry over: the second press starts afresh
        // and gives one click. That tap does not bring the following back.
        case Gesture::DragThenTap:
            canvas->OnPointerDown(at);
            canvas->OnDrag({140.0f, 120.0f});
            canvas->OnPointerUp({140.0f, 120.0f});
            canvas->OnPointerDown(at);
            canvas->OnPointerUp(at);
            break;
    }
    EXPECT_EQ(handler.clicks.size(), GetParam().clicks);
    EXPECT_EQ(minimap->centerOnVehicle, GetParam().follows);
}

INSTANTIATE_TEST_SUITE_P(Gestures, MapCanvasGesture,
                         ::testing::Values(GestureCase{Gesture::Tap, 1, true}, GestureCase{Gesture::Drag, 0, false},
                                           GestureCase{Gesture::Pinch, 0, true},
                                           GestureCase{Gesture::DragThenTap, 1, false}));

// Two fingers on the map area, as the front end reports them, zoom by 0.002 a pixel of their distance.
TEST_F(MapCanvasManagerTest, TwoFingersOnTheMapAreaZoomItByTheirDistance) {
    // Goes through the area's own finger reports, not FingerZoom, so the wiring between the two is
    // covered as well.
    auto& area = eng.controls().Get<engine::Button>("Canvas/Minimap/MapArea");
    const float zoom = map->Zoom();
    area.Fingers(2, 100.0f);
    area.Fingers(2, 160.0f);
    EXPECT_NEAR(map->Zoom(), zoom + 60.0f * canvas->fingerZoomFactor, 1e-4f);
    area.Fingers(0, 0.0f);
    // If the old distance of 160 were still held, this report would add 140 pixels of zoom at
    // once.
    area.Fingers(2, 300.0f);  // a new pinch starts from where its fingers land
    EXPECT_NEAR(map->Zoom(), zoom + 60.0f * canvas->fingerZoomFactor, 1e-4f);
    area.Fingers(2, 250.0f);
    // The distance falls from 300 to 250, which takes 50 off the earlier 60 and leaves 10 pixels:
    // 16 + 10 × 0.002 = 16.02.
    EXPECT_NEAR(map->Zoom(), zoom + 10.0f * canvas->fingerZoomFactor, 1e-4f);
}

TEST_F(MapCanvasManagerTest, ATapReportsThePlaceUnderTheFinger) {
    // 32 pixels right of the centre at zoom 16: 32 × 2.388 m × cos(latitude) east.
    const Vector2 centre = MapCanvasManager::smallSize * 0.5f;
    canvas->OnPointerDown({centre.x + 32.0f, centre.y});
    canvas->OnPointerUp({centre.x + 32.0f, centre.y});
    ASSERT_EQ(handler.clicks.size(), 1u);
    // The expected place comes from the renderer's own conversion, so the canvas is held to the
    // same geometry as the map it shows.
    const engine::LatLon expected = map->WorldToLatLon({static_cast<float>(32.0 * canvas->MetresPerPixel()), 0, 0});
    EXPECT_NEAR(handler.clicks[0].longitude, expected.longitude, 1e-9);
    EXPECT_NEAR(handler.clicks[0].latitude, map->Center().latitude, 1e-9);
    EXPECT_GT(handler.clicks[0].longitude, map->Center().longitude);
}

TEST_F(MapCanvasManagerTest, DraggingMovesTheMapWithTheFingerAndTheCentreButtonFollowsTheVehicleAgain) {
    const engine::LatLon before = map->Center();
    canvas->OnPointerDown({160.0f, 160.0f});
    canvas->OnDrag({200.0f, 160.0f});  // the finger moves east: the map centre moves west
    canvas->OnPointerUp({200.0f, 160.0f});
    EXPECT_LT(map->Center().longitude, before.longitude);
    EXPECT_NEAR(map->Center().latitude, before.latitude, 1e-9);
    EXPECT_FALSE(minimap->centerOnVehicle);
    ASSERT_FALSE(handler.updates.empty());
    EXPECT_EQ(handler.updates.back(), Ev(MapCanvasManager::MapUpdateEvent::Drag));

    ButtonOf("CenterButton").Press();
    EXPECT_TRUE(minimap->centerOnVehicle);
    EXPECT_EQ(handler.updates.back(), Ev(MapCanvasManager::MapUpdateEvent::Center));
    // Zooming changes nothing of the following.
    canvas->OnPointerDown({160.0f, 160.0f});
    // Even these 10 pixels end the following again, which gives the zoom press below a state that
    // it must leave alone.
    canvas->OnDrag({170.0f, 160.0f});
    canvas->OnPointerUp({170.0f, 160.0f});
    ButtonOf("ZoomInButton").Press();
    EXPECT_FALSE(minimap->centerOnVehicle);
    EXPECT_FLOAT_EQ(map->Zoom(), 16.5f);
    EXPECT_EQ(handler.updates.back(), Ev(MapCanvasManager::MapUpdateEvent::ZoomIn));
    minimap->SetActive(true);  // shown again: following again
    EXPECT_TRUE(minimap->centerOnVehicle);
}

TEST_F(MapCanvasManagerTest, APinchZoomsByTheFingersDistanceChange) {
    canvas->FingerZoom(2, 100.0f);
    canvas->FingerZoom(2, 350.0f);
    EXPECT_NEAR(map->Zoom(), 16.0f + 250.0f * 0.002f, 1e-5f);
    EXPECT_EQ(handler.updates.back(), Ev(MapCanvasManager::MapUpdateEvent::ZoomIn));
    // 300 is still wider than the 100 the pinch began with, yet the event is ZoomOut: the
    // direction comes from the last report, 350, not from the start.
    canvas->FingerZoom(2, 300.0f);
    EXPECT_EQ(handler.updates.back(), Ev(MapCanvasManager::MapUpdateEvent::ZoomOut));
    EXPECT_TRUE(canvas->isZooming);
    canvas->FingerZoom(0, 0.0f);
    EXPECT_FALSE(canvas->isZooming);
}

TEST_F(MapCanvasManagerTest, AMarkerAddedTwiceIsRemovedOnceAndStaysWhileAnEntryIsLeft) {
    auto first = canvas->CreateMarker(52.42, 21.95);
    auto other = canvas->CreateMarker(52.43, 21.96);
    // CreateMarker has already entered the marker, so the list now reads first, other, first.
    canvas->AddMarker(first);
    ASSERT_EQ(canvas->markers.size(), 3u);
    canvas->RemoveMarker(first.get());
    ASSERT_EQ(canvas->markers.size(), 2u);
    EXPECT_EQ(canvas->markers[0], first);  // the later entry went
    EXPECT_EQ(canvas->markers[1], other);
    EXPECT_FALSE(first->IsDestroyed());
    canvas->RemoveMarker(first.get());
    ASSERT_EQ(canvas->markers.size(), 1u);
    EXPECT_TRUE(first->IsDestroyed());
    // The test's own shared pointer keeps the object alive, so its address can still be passed
    // although the marker counts as destroyed.
    canvas->RemoveMarker(first.get());  // no entry left: nothing happens
    EXPECT_EQ(canvas->markers.size(), 1u);
    canvas->ClearAllMarkers();
    EXPECT_TRUE(canvas->markers.empty());
    EXPECT_TRUE(other->IsDestroyed());
}

TEST_F(MapCanvasManagerTest, AHeldMarkerIsDraggedAndReportsALongPressAfterItsTimeout) {
    canvas->allowMarkerDragging = true;
    const engine::LatLon mapCentre = map->Center();
    // Placed at the map's centre, so that a press at the middle of the panel lands on it.
    auto marker = canvas->CreateMarker(map->Center().latitude, map->Center().longitude);
    marker->AddInterfaceHandler(&handler);
    const Vector2 centre = MapCanvasManager::smallSize * 0.5f;
    canvas->OnPointerDown(centre);
    ASSERT_EQ(canvas->selectedMarker, marker);
    EXPECT_TRUE(marker->IsClicked());
    const engine::Color held = marker->material.color();
    EXPECT_GT(held.b, held.r);  // blue while held
    Frames(20);  // 1 s: no long press yet
    EXPECT_EQ(handler.longPresses, 0);
    // Together with the 20 frames before, the marker has been held for 32 × 0.05 = 1.6 s, so the
    // timeout has to lie between 1 and 1.6 s.
    Frames(12);
    EXPECT_GT(handler.longPresses, 0);
    canvas->OnDrag({centre.x, centre.y - 40.0f});  // 40 pixels north
    EXPECT_EQ(handler.locationChanges, 1);
    EXPECT_GT(marker->Location().latitude, map->Center().latitude);
    // Letting go of a marker is not a tap on the map, so no click may be reported.
    canvas->OnPointerUp({centre.x, centre.y - 40.0f});
    EXPECT_FALSE(marker->IsClicked());
    EXPECT_TRUE(handler.clicks.empty());
    // The map itself did not move.
    EXPECT_NEAR(map->Center().latitude, mapCentre.latitude, 1e-12);
    // Released, the marker is let go: the next drag moves the map, not the marker.
    canvas->allowMarkerDragging = false;
    const engine::LatLon left = marker->Location();
    canvas->OnPointerDown(centre);
    canvas->OnDrag({centre.x + 30.0f, centre.y});
    canvas->OnPointerUp({centre.x + 30.0f, centre.y});
    EXPECT_EQ(marker->Location().latitude, left.latitude);
    EXPECT_EQ(marker->Location().longitude, left.longitude);
    EXPECT_LT(map->Center().longitude, mapCentre.longitude);
}

TEST_F(MapCanvasManagerTest, TheShownPanelHandsItsPictureOverAndNoneWhenHidden) {
    canvas->CreateMarker(map->Center().latitude, map->Center().longitude);
    Frames(1);
    std::uint64_t version = 0;
    auto picture = MapCanvasManager::LatestImage("Minimap", &version);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 320);
    EXPECT_EQ(picture->height, 320);
    // The renderer's fill away from the marker, the marker's white beside its middle (off its nose).
    EXPECT_EQ(picture->pixels[0], map->fill[0]);
    // Four bytes to a pixel, row by row: (163 × 320 + 163) × 4 = 209292. The point is 3 pixels
    // right of and below the middle at 160.
    const std::size_t middle = (163u * 320u + 163u) * 4u;
    EXPECT_EQ(picture->pixels[middle], 255);
    ButtonOf("FullScreenButton").Press();
    // The full-screen picture is looked up after a frame has run at the new size.
    Frames(1);
    picture = MapCanvasManager::LatestImage("Minimap");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 960);
    EXPECT_TRUE(canvas->smallScreenButton->IsVisible());
    minimap->SetActive(false);
    // No frame runs after the hiding, so SetActive itself must withdraw the picture.
    EXPECT_EQ(MapCanvasManager::LatestImage("Minimap"), nullptr);
}

TEST_F(MapCanvasManagerTest, ThePointerControlCarriesTheFingerThroughPressDragAndRelease) {
    // PointerDown and PointerUp take no coordinates; the finger's place is that of the pointer
    // control, so it is set before the press.
    canvas->pointer->SetLocalPosition({100.0f, 100.0f});
    canvas->mapArea->PointerDown();
    canvas->pointer->SetLocalPosition({130.0f, 100.0f});
    // Gives the canvas a frame in which to see the 30 pixel move while the finger is still down.
    // The release must then count as the end of a drag.
    Frames(1);
    canvas->mapArea->PointerUp();
    EXPECT_TRUE(handler.clicks.empty());
    EXPECT_FALSE(minimap->centerOnVehicle);
    canvas->mapArea->PointerDown();
    canvas->mapArea->PointerUp();
    EXPECT_EQ(handler.clicks.size(), 1u);
}

}  // namespace
}  // namespace tarvisk
