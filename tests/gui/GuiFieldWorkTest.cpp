// A field's parts on screen together: the chosen boundary with its name label, an exclusion area made in
// the panel from a field area's outline and drawn on the map, and a point's label.
#include "GuiFixture.h"

#include "engine/scene/Camera.h"
#include "field/AreaOutline.h"
#include "field/ExcludeManager.h"
#include "field/PointsManager.h"
#include "mapview/UIMarker.h"
#include "mapview/UIMarkerManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvisk::frontend {
namespace {

using engine::Vector3;

// A rectangle along the heading `h` (radians clockwise from north) from `back` behind `from` to `ahead`
// in front of it, `half` to each side; corners in order.
std::vector<Vector3> Band(Vector3 from, float h, float back, float ahead, float half) {
    const Vector3 f{std::sin(h), 0.0f, std::cos(h)}, r{std::cos(h), 0.0f, -std::sin(h)};
    auto at = [&](float along, float side) {
        return Vector3{from.x + f.x * along + r.x * side, 0.0f, from.z + f.z * along + r.z * side};
    };
    return {at(-back, -half), at(-back, half), at(ahead, half), at(ahead, -half)};
}

// The exclusion surface's see-through red over the ground: red well above green and blue.
bool IsExclusionColour(const QColor& c) { return c.red() > c.green() + 40 && c.red() > c.blue() + 40; }

// The row of a list whose text is `text`; empty when none.
QString Row(ControlsBridge& bridge, const QString& content, const QString& text) {
    for (const QString& name : bridge.children(content)) {
        const QString row = content + QStringLiteral("/") + name;
        if (bridge.text(row + QStringLiteral("/ContentHolder/ItemText")) == text) return row;
    }
    return {};
}

// Of a grid of ground points over `ring`'s box that the camera shows on the open map (below the top
// bar, above the main bar), the share drawn in the exclusion colour; `seen` says how many were in view.
double ExclusionShare(const engine::Camera& camera, const QImage& shot, const std::vector<Vector3>& ring, int& seen) {
    seen = 0;
    int red = 0;
    for (int i = 1; i < 20; ++i)
        for (int j = 1; j < 80; ++j) {
            const float u = i / 20.0f, v = j / 80.0f;
            const Vector3 near = ring[0] + (ring[1] - ring[0]) * u, far = ring[3] + (ring[2] - ring[3]) * u;
            const Vector3 p{near.x + (far.x - near.x) * v, 0.06f, near.z + (far.z - near.z) * v};
            const Vector3 s = camera.WorldToScreenPoint(p);
            const int x = static_cast<int>(s.x), y = shot.height() - static_cast<int>(s.y);
            if (s.z <= 0.0f || x < 0 || x >= shot.width() || y < 100 || y >= shot.height() - 120) continue;
            ++seen;
            if (IsExclusionColour(shot.pixelColor(x, y))) ++red;
        }
    return seen > 0 ? static_cast<double>(red) / seen : 0.0;
}

// The area outline's crimson on screen: strong red, almost no green.
bool IsOutlineColour(const QColor& c) { return c.red() > 90 && c.green() < 50 && c.red() > c.blue() + 30; }

// Of points along `ring`'s edges that the camera shows on the open map right of the map buttons, the
// share with the outline drawn within 4 pixels; `seen` says how many were in view.
double OutlineShare(const engine::Camera& camera, const QImage& shot, const std::vector<Vector3>& ring, int& seen) {
    seen = 0;
    int drawn = 0;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const Vector3 a = ring[k], b = ring[(k + 1) % ring.size()];
        for (int i = 0; i < 100; ++i) {
            const float t = (i + 0.5f) / 100.0f;
            const Vector3 s = camera.WorldToScreenPoint({a.x + (b.x - a.x) * t, 0.0f, a.z + (b.z - a.z) * t});
            const int x = static_cast<int>(s.x), y = shot.height() - static_cast<int>(s.y);
            if (s.z <= 0.0f || x < 180 || x >= shot.width() - 10 || y < 100 || y >= shot.height() - 120) continue;
            ++seen;
            bool found = false;
            for (int dy = -4; dy <= 4 && !found; ++dy)
                for (int dx = -4; dx <= 4 && !found; ++dx) found = IsOutlineColour(shot.pixelColor(x + dx, y + dy));
            drawn += found ? 1 : 0;
        }
    }
    return seen > 0 ? static_cast<double>(drawn) / seen : 0.0;
}

TEST_F(GuiFlow, TheBoundaryAnExclusionAreaFromAFieldAreaAndAPointLabelAreShownTogether) {
    WorkScreen* work = OpenNewWork();
    ASSERT_NE(work, nullptr);
    AreaOutline& areas = *work->GetAreaOutline();
    ControlsBridge& bridge = app->Bridge();
    ASSERT_NE(work->Camera(), nullptr);
    const engine::Camera& camera = *work->Camera();
    // The label with this text is drawn on the open map, between the top bar and the main bar.
    auto expectLabelOnScreen = [&](const std::string& text) {
        UIMarker* label = nullptr;
        ASSERT_NE(UIMarkerManager::self, nullptr);
        for (const auto& marker : UIMarkerManager::self->uiMarkers)
            if (marker->GetText() == text) label = marker.get();
        ASSERT_NE(label, nullptr) << "no label " << text;
        const QString path = QString::fromStdString(label->GetTransform().Path());
        QQuickItem* drawn = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (drawn = Item(path)) != nullptr; })) << "the label " << text << " is not drawn";
        EXPECT_EQ(bridge.text(path + "/Text").toStdString(), text);
        const QPointF centre = drawn->mapToScene(QPointF(drawn->width() / 2, drawn->height() / 2));
        EXPECT_TRUE(QRectF(0, 56, window->width(), window->height() - 56 - 88).contains(centre))
            << "the label " << text << " stands off screen at " << centre.x() << ", " << centre.y();
    };

    // Two field areas along the simulated driver's first pass, long enough for the camera, which chases
    // the vehicle, to see their sides however long the flow takes: the field and a pond in its middle.
    const Vector3 here = work->GetVehicle()->GetModelPivotPointPosition();
    const float heading = work->GetVehicle()->GetRealHeading() * 3.14159265f / 180.0f;
    const std::vector<Vector3> fieldRing = Band(here, heading, 20.0f, 160.0f, 30.0f);
    const std::vector<Vector3> pond = Band(here, heading, -10.0f, 150.0f, 12.0f);
    ASSERT_EQ(areas.AddArea("field", fieldRing), AreaOutline::AreaError::none);
    ASSERT_EQ(areas.AddArea("pond", pond), AreaOutline::AreaError::none);

    // The field chosen as the boundary in the area panel and pinned, so it stays on the map.
    Tap("Canvas/MainBar/AreaOutlineButton");
    const QString areaRows = QStringLiteral("Canvas/AreaOutlinePanel/TabA/List/Content");
    QString field;
    ASSERT_TRUE(WaitFor([&] { return !(field = Row(bridge, areaRows, QStringLiteral("field"))).isEmpty() && Item(field); }));
    Tap(field);
    const QString boundaryButton = QStringLiteral("Canvas/AreaOutlinePanel/TabA/AreaButtons/BoundaryButton");
    ASSERT_TRUE(WaitFor([&] { return bridge.interactable(boundaryButton); }));
    Tap(boundaryButton);
    ASSERT_TRUE(WaitFor([&] { return areas.GetBoundaryAreaName() == std::optional<std::string>("field"); }));
    Tap("Canvas/AreaOutlinePanel/TabA/AreaButtons/PadlockButton");
    ASSERT_TRUE(WaitFor([&] { return areas.GetAreaState("field"); }));
    EXPECT_FALSE(work->MainBoundary()->activeSelf()) << "the boundary replaces the stand-by surface";
    Tap("Canvas/AreaOutlinePanel/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/AreaOutlinePanel") == nullptr; }));
    EXPECT_TRUE(areas.GetAreaState("field")) << "pinned: shown with the panel closed";

    int seenBefore = 0;
    const double before = ExclusionShare(camera, Shot("field-work-before-exclusion"), pond, seenBefore);

    // The exclusion area from the pond: the dialog lists the work's field areas.
    Tap("Canvas/MainBar/ExcludedAreaButton");
    Tap("Canvas/ExcludeAreaPanel/CreateButtons/FromAreaButton");
    const QString sourceRows = QStringLiteral("Canvas/ExcludeAreaCreateModal/SourceList/Content");
    QString pondRow;
    ASSERT_TRUE(WaitFor([&] { return !(pondRow = Row(bridge, sourceRows, QStringLiteral("pond"))).isEmpty() && Item(pondRow); }))
        << "the dialog does not list the field areas";
    EXPECT_FALSE(Row(bridge, sourceRows, QStringLiteral("field")).isEmpty());
    ExpectAllControlsBound("MainScene, exclusion area from a field area");
    Tap(pondRow);
    const QString accept = QStringLiteral("Canvas/ExcludeAreaCreateModal/Buttons/AcceptButton");
    ASSERT_TRUE(WaitFor([&] { return bridge.interactable(accept); }))
        << "the dialog says: " << bridge.text("Canvas/ExcludeAreaCreateModal/ReasonError").toStdString();
    Tap(accept);
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ExcludeAreaCreateModal") == nullptr; }));
    const ExcludeManager& exclusions = *work->Exclusions().excludeManager;
    ASSERT_EQ(exclusions.GetAllNames(), std::vector<std::string>{"excluded_#1"});
    Tap("Canvas/ExcludeAreaPanel/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/ExcludeAreaPanel") == nullptr; }));
    ASSERT_TRUE(exclusions.GetAreaState("excluded_#1")) << "a new area stays on";

    // A point tapped on the map ahead of the vehicle, left of the placement drawer.
    Tap("Canvas/MainBar/PointsButton");
    Tap("Canvas/PointsPanel/NewButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/PointCreateModal/Buttons/VehicleButton") != nullptr; }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(450, 330));
    const QString pointAccept = QStringLiteral("Canvas/PointCreateModal/Buttons/AcceptButton");
    ASSERT_TRUE(WaitFor([&] { return bridge.interactable(pointAccept); }))
        << "the dialog says: " << bridge.text("Canvas/PointCreateModal/ReasonError").toStdString();
    Tap(pointAccept);
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/PointCreateModal") == nullptr; }));
    ASSERT_EQ(work->Exclusions().pointsManager->GetAllNames(), std::vector<std::string>{"point_#1"});
    Tap("Canvas/PointsPanel/CloseButton");
    ASSERT_TRUE(WaitFor([&] { return Item("Canvas/PointsPanel") == nullptr; }));

    // All on screen together, seen from above and zoomed out so the whole field is in view: the
    // boundary's outline (its label is placed at the area's middle, further on), the point's label and the pond drawn on the map.
    Tap("Canvas/MapNavigation/Button2D");
    for (int i = 0; i < 3; ++i) Tap("Canvas/MapNavigation/ZoomOutButton");
    QTest::qWait(2000);  // the camera glides to its new place
    ASSERT_NE(UIMarkerManager::self, nullptr);
    EXPECT_TRUE(std::any_of(UIMarkerManager::self->uiMarkers.begin(), UIMarkerManager::self->uiMarkers.end(),
                            [](const auto& marker) { return marker->GetText() == "field"; }))
        << "the boundary has its name label";
    expectLabelOnScreen("point_#1");
    const QImage shot = Shot("field-work");
    int outlineSeen = 0;
    const double outline = OutlineShare(camera, shot, fieldRing, outlineSeen);
    ASSERT_GT(outlineSeen, 10) << "the boundary's edge is not in view";
    EXPECT_GT(outline, 0.6) << "the boundary's outline is not drawn (" << outlineSeen << " points in view)";
    int seen = 0;
    const double after = ExclusionShare(camera, shot, pond, seen);
    ASSERT_GT(seen, 30) << "the pond is not in view";
    EXPECT_GT(after, 0.5) << "the exclusion area is not drawn";
    EXPECT_LT(before, 0.1) << "red before the exclusion area was made (" << seenBefore << " points seen)";
    EXPECT_FALSE(work->MainBoundary()->activeSelf());
    ExpectAllControlsBound("MainScene, field parts shown");
}

}  // namespace
}  // namespace tarvisk::frontend
