#include <gtest/gtest.h>

#include "engine/scene/Camera.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Scene.h"

namespace tarvisk::engine {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(SceneGraph, TransformsComposeThroughTheHierarchy) {
    Scene scene;
    Node& vehicle = scene.CreateNode("vehicle");
    Node& implement = scene.CreateNode("implement", &vehicle);
    vehicle.SetPositionAndRotation({10, 0, 20}, Quaternion::Euler(0, 90, 0));
    implement.SetLocalPosition({0, 0.2f, -3});  // 3 m behind the vehicle

    // Heading 90: behind is west.
    ExpectNear(implement.position(), {7, 0.2f, 20});
    ExpectNear(implement.forward(), {1, 0, 0});
    ExpectNear(implement.right(), {0, 0, -1});
    ExpectNear(implement.InverseTransformPoint(implement.position()), Vector3::zero());

    // Setting a world pose on a child keeps it there whatever the parent's pose.
    implement.SetPosition({0, 0, 0});
    ExpectNear(implement.position(), {0, 0, 0});
    ExpectNear(implement.localPosition(), vehicle.InverseTransformPoint({0, 0, 0}));

    // Re-parenting keeps the world pose unless told otherwise.
    Node& other = scene.CreateNode("other");
    other.SetPositionAndRotation({5, 0, 5}, Quaternion::Euler(0, 45, 0));
    implement.SetParent(&other);
    ExpectNear(implement.position(), {0, 0, 0});
    implement.SetParent(&vehicle, false);
    ExpectNear(implement.position(), vehicle.TransformPoint(implement.localPosition()));
}

TEST(SceneGraph, ScaleAndRotateAround) {
    Scene scene;
    Node& parent = scene.CreateNode("p");
    parent.SetLocalScale({2, 1, 2});
    Node& child = scene.CreateNode("c", &parent);
    child.SetLocalPosition({1, 0, 0});
    ExpectNear(child.position(), {2, 0, 0});
    ExpectNear(child.lossyScale(), {2, 1, 2});

    Node& wheel = scene.CreateNode("wheel");
    wheel.SetPosition({0, 1, 0});
    wheel.RotateAround({0, 0, 0}, Vector3::right(), 90);  // the top of a wheel rolls forward
    ExpectNear(wheel.position(), {0, 0, 1});
}

TEST(SceneGraph, ActiveInHierarchyFollowsAncestors) {
    Scene scene;
    Node& a = scene.CreateNode("a");
    Node& b = scene.CreateNode("b", &a);
    Node& c = scene.CreateNode("c", &b);
    EXPECT_TRUE(c.activeInHierarchy());
    a.SetActive(false);
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_TRUE(c.activeSelf());
    c.SetActive(false);
    a.SetActive(true);
    EXPECT_TRUE(b.activeInHierarchy());
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_EQ(scene.Find("a/b/c"), &c);
    EXPECT_EQ(scene.Find("a/x"), nullptr);
}

class CountingBehaviour : public Behaviour {
public:
    int starts = 0, updates = 0, fixed = 0, late = 0, destroyed = 0;
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixed; }
    void LateUpdate() override { ++late; }
    void OnDestroy() override { ++destroyed; }
};

TEST(SceneGraph, BehavioursRunOnlyWhileActiveAndAreDestroyedAtTheEndOfTheFrame) {
    Scene scene;
    Node& n = scene.CreateNode("n");
    auto& b = n.AddComponent<CountingBehaviour>();
    scene.RunUpdate();
    scene.RunFixedUpdate();
    scene.RunLateUpdate();
    EXPECT_EQ(b.starts, 1);
    EXPECT_EQ(b.updates, 1);
    EXPECT_EQ(b.fixed, 1);
    EXPECT_EQ(b.late, 1);
    n.SetActive(false);
    scene.RunUpdate();
    EXPECT_EQ(b.updates, 1);
    n.SetActive(true);
    b.SetEnabled(false);
    scene.RunUpdate();
    EXPECT_EQ(b.updates, 1);
    b.SetEnabled(true);

    std::weak_ptr<Node> weak = n.weak();
    n.Destroy();
    EXPECT_EQ(b.destroyed, 0);  // still there for the rest of the frame
    scene.FlushDestroyed();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(scene.root().childCount(), 0);
}

TEST(SceneGraph, TemplatesInstantiateByNameUnderTheParent) {
    Scene scene;
    scene.templates().Register("Marker", [](Scene& s, Node& parent) -> Node& {
        Node& n = s.CreateNode("Marker", &parent);
        n.AddComponent<MeshFilter>(std::make_shared<Mesh>());
        n.AddComponent<MeshRenderer>();
        return n;
    });
    Node& holder = scene.CreateNode("holder");
    Node* m = scene.Instantiate("Marker", &holder);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->parent(), &holder);
    EXPECT_NE(m->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(scene.Instantiate("NoSuchTemplate", &holder), nullptr);
}

TEST(SceneGraph, RendererMaterialIsCopiedOnFirstChange) {
    Scene scene;
    auto shared = std::make_shared<Material>("Line", Color::white());
    Node& a = scene.CreateNode("a");
    auto& ra = a.AddComponent<MeshRenderer>(shared);
    Node& b = scene.CreateNode("b");
    auto& rb = b.AddComponent<MeshRenderer>(shared);
    ra.material().SetColor(Color::red());
    EXPECT_EQ(ra.material().color(), Color::red());
    EXPECT_EQ(rb.sharedMaterial()->color(), Color::white());
    // Sharing a material again means the next change is copied again, not written into the shared one.
    ra.SetSharedMaterial(shared);
    ra.material().SetColor(Color::blue());
    EXPECT_EQ(shared->color(), Color::white());
}

class CameraTest : public ::testing::Test {
protected:
    Scene scene;
    Camera* cam = nullptr;
    void SetUp() override {
        Node& n = scene.CreateNode("MainCamera");
        n.SetTag("MainCamera");
        cam = &n.AddComponent<Camera>();
        cam->pixelWidth = 1280;
        cam->pixelHeight = 800;
        n.SetPosition({0, 20, -30});
        n.LookAt({0, 0, 0});
    }
};

TEST_F(CameraTest, WorldToScreenAndBack) {
    EXPECT_EQ(scene.mainCamera(), cam);
    // The point looked at is the screen centre; its depth is the distance along the view axis.
    Vector3 s = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(s.x, 640, 1e-2f);
    EXPECT_NEAR(s.y, 400, 1e-2f);
    EXPECT_NEAR(s.z, std::sqrt(20.0f * 20 + 30 * 30), 1e-3f);

    for (Vector3 p : {Vector3{3, 0, 4}, Vector3{-10, 2, 15}, Vector3{0.5f, -1, -5}}) {
        Vector3 sp = cam->WorldToScreenPoint(p);
        ExpectNear(cam->ScreenToWorldPoint(sp), p, 2e-3f);
        // A ray through the screen point passes through the world point.
        Ray r = cam->ScreenPointToRay(sp);
        Vector3 toP = p - r.origin;
        ExpectNear(r.direction, toP.normalized(), 1e-4f);
    }
    // East is to the right of the screen for a camera looking north.
    EXPECT_GT(cam->WorldToScreenPoint({5, 0, 0}).x, 640);
    EXPECT_GT(cam->WorldToScreenPoint({0, 5, 0}).y, 400);
    // Points behind the camera have negative depth.
    EXPECT_LT(cam->WorldToViewportPoint({0, 30, -60}).z, 0);
}

TEST_F(CameraTest, OrthographicRays) {
    cam->orthographic = true;
    cam->orthographicSize = 10;
    Ray r = cam->ScreenPointToRay({640, 400, 0});
    ExpectNear(r.direction, cam->node().forward());
    Vector3 sp = cam->WorldToScreenPoint({2, 0, 1});
    ExpectNear(cam->ScreenToWorldPoint(sp), {2, 0, 1}, 2e-3f);
}

}  // namespace
}  // namespace tarvisk::engine
