#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Scene.h"

// Field boundaries with thousands of points tessellate into long thin triangles across the whole field:
// fans from one corner, zig-zags between two sides. Rays against them must give what a plain test of
// every triangle gives, on and right beside the shared edges too.
namespace tarvisk::engine {
namespace {

constexpr double kPi = 3.14159265358979323846;
// A height interpolated in 32-bit floats over a sliver 400 m long is good to about a millimetre, an
// oblique ray's crossing of it to a few centimetres of height; the layers of the crossing fans lie
// half a metre apart.
constexpr double kHeightTolerance = 5e-3;
constexpr double kObliqueHeightTolerance = 0.05;

// A tilted surface, so that a wrong triangle or a wrong distance shows.
float Height(float x, float z, float base) { return base + 0.01f * x - 0.02f * z; }

std::shared_ptr<Mesh> MakeMesh(std::vector<Vector3> v, std::vector<std::int32_t> t) {
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    return m;
}

// n triangles from a hub on a circle of radius r to the consecutive points of the rest of it, shared
// vertices, as a tessellator fans a convex outline from one of its points.
std::shared_ptr<Mesh> Fan(int n, float r, float base) {
    std::vector<Vector3> v;
    std::vector<std::int32_t> t;
    auto at = [&](double a) {
        float x = static_cast<float>(r * std::cos(a)), z = static_cast<float>(r * std::sin(a));
        return Vector3(x, Height(x, z, base), z);
    };
    v.push_back(at(0));
    for (int k = 0; k <= n; ++k) v.push_back(at(2 * kPi * (k + 0.5) / (n + 1)));
    for (int k = 0; k < n; ++k) t.insert(t.end(), {0, k + 1, k + 2});
    return MakeMesh(std::move(v), std::move(t));
}

// Long thin triangles across a disc between its lower and upper half, as a sweep tessellates it.
std::shared_ptr<Mesh> ZigZag(int columns, float r, float base) {
    std::vector<Vector3> v;
    std::vector<std::int32_t> t;
    for (int i = 0; i <= columns; ++i) {
        double a = kPi * i / columns;
        float x = static_cast<float>(r * std::cos(a)), z = static_cast<float>(r * std::sin(a));
        v.push_back({x, Height(x, -z, base), -z});
        v.push_back({x, Height(x, z, base), z});
    }
    for (int i = 0; i < columns; ++i) {
        int lo = 2 * i, hi = lo + 1;
        t.insert(t.end(), {lo, hi, lo + 2, lo + 2, hi, hi + 2});
    }
    return MakeMesh(std::move(v), std::move(t));
}

// Two fans of one triangle list without shared vertices, crossing each other: one from the east at
// one height, one from the west half a metre above it.
std::shared_ptr<Mesh> CrossingFans(int n, float r) {
    std::vector<Vector3> v;
    for (int f = 0; f < 2; ++f) {
        auto fan = Fan(n, r, f * 0.5f);
        const auto& fv = fan->vertices();
        for (std::int32_t i : fan->triangles()) {
            Vector3 p = fv[static_cast<std::size_t>(i)];
            if (f == 1) p = {-p.x, p.y - 0.02f * p.x, p.z};  // mirrored, same tilt
            v.push_back(p);
        }
    }
    std::vector<std::int32_t> t(v.size());
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::int32_t>(i);
    return MakeMesh(std::move(v), std::move(t));
}

// Every triangle in world space, tested in double precision. A ray meets a triangle where it crosses
// the triangle's plane; it surely hits when that point lies at least kSure inside every edge (seen
// from above), and may hit when it lies less than kSure outside.
struct Reference {
    static constexpr double kSure = 1e-3;
    std::vector<std::array<Vector3, 3>> triangles;

    explicit Reference(const MeshCollider& c) {
        const Mesh& m = *c.sharedMesh();
        for (std::size_t i = 0; i + 2 < m.triangles().size(); i += 3) {
            std::array<Vector3, 3> t;
            for (int k = 0; k < 3; ++k) t[k] = c.node().TransformPoint(m.vertices()[m.triangles()[i + k]]);
            triangles.push_back(t);
        }
    }
    // Where the ray crosses triangle i's plane (distance s), and how far inside its edges that point
    // lies seen from above (negative: outside). False when the ray runs along the plane or away from it.
    bool Cross(std::size_t i, const Ray& ray, double& s, double& inside) const {
        const auto& t = triangles[i];
        const double ox = ray.origin.x, oy = ray.origin.y, oz = ray.origin.z;
        const double dx = ray.direction.x, dy = ray.direction.y, dz = ray.direction.z;
        double ax = t[0].x, ay = t[0].y, az = t[0].z;
        double e1x = t[1].x - ax, e1y = t[1].y - ay, e1z = t[1].z - az;
        double e2x = t[2].x - ax, e2y = t[2].y - ay, e2z = t[2].z - az;
        double nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
        double den = nx * dx + ny * dy + nz * dz;
        double area = e1x * e2z - e1z * e2x;
        if (den == 0 || area == 0) return false;
        s = (nx * (ax - ox) + ny * (ay - oy) + nz * (az - oz)) / den;
        if (s < 0) return false;
        double px = ox + dx * s, pz = oz + dz * s;
        inside = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 3; ++k) {
            const Vector3 &p = t[k], &q = t[(k + 1) % 3];
            double ex = double(q.x) - p.x, ez = double(q.z) - p.z, len = std::hypot(ex, ez);
            double cross = ex * (pz - p.z) - ez * (px - p.x);
            inside = std::min(inside, (area > 0 ? cross : -cross) / len);
        }
        return true;
    }
    // Nearest sure and nearest possible distance along the unit direction (infinity for none).
    void Cast(const Ray& ray, double& sure, double& possible) const {
        sure = possible = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            double s, inside;
            if (!Cross(i, ray, s, inside)) continue;
            if (inside >= kSure) sure = std::min(sure, s);
            if (inside > -kSure) possible = std::min(possible, s);
        }
    }
};

struct Case {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> mesh;
    Vector3 position;
    float heading;
    bool partitioned;  // a mesh the collider must partition along its edges (so that is what is tested)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PhysicsThinTriangle : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        scene.SetPhysics(&world);
        Node& n = scene.CreateNode("boundary");
        n.SetPositionAndRotation(GetParam().position, Quaternion::Euler(0, GetParam().heading, 0));
        collider = &n.AddComponent<MeshCollider>(GetParam().mesh());
        reference = std::make_unique<Reference>(*collider);
    }

    // Casts the ray and checks it against the reference; returns whether the reference is sure of a hit.
    bool Check(const Ray& ray, const std::string& what) {
        double sure, possible;
        reference->Cast(ray, sure, possible);
        RaycastHit hit;
        bool hitSomething = world.Raycast(ray, hit);
        if (std::isinf(possible)) {
            EXPECT_FALSE(hitSomething) << what;
        } else if (!std::isinf(sure)) {
            EXPECT_TRUE(hitSomething) << what;
            if (hitSomething) {
                // Along a grazing ray a height error is a longer stretch.
                bool vertical = ray.direction.x == 0 && ray.direction.z == 0;
                double tolerance = (vertical ? kHeightTolerance : kObliqueHeightTolerance) /
                                   std::max(std::fabs(ray.direction.y), 0.02f);
                EXPECT_GE(hit.distance, possible - tolerance) << what;
                EXPECT_LE(hit.distance, sure + tolerance) << what;
                // And the triangle named is one that the ray does cross there.
                double s = 0, inside = -1;
                EXPECT_TRUE(reference->Cross(static_cast<std::size_t>(hit.triangleIndex), ray, s, inside)) << what;
                EXPECT_GT(inside, -Reference::kSure) << what;
                EXPECT_NEAR(s, hit.distance, tolerance) << what;
            }
        }
        return !std::isinf(sure);
    }

    PhysicsWorld world{1};
    Scene scene;
    MeshCollider* collider = nullptr;
    std::unique_ptr<Reference> reference;
};

TEST_P(PhysicsThinTriangle, RaysMatchATestOfEveryTriangle) {
    ASSERT_TRUE(collider->shape());
    if (GetParam().partitioned) {
        EXPECT_TRUE(collider->shape()->partitioned());
    }
    const Node& node = collider->node();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1, 1);
    int sure = 0;
    // Vertical rays from above and from below, anywhere over the mesh and beyond it.
    for (int i = 0; i < 3000; ++i) {
        Vector3 at = node.TransformPoint({unit(rng) * 420, 0, unit(rng) * 420});
        bool up = i % 5 == 0;
        Ray ray(at + Vector3(0, up ? -100.0f : 100.0f, 0), up ? Vector3::up() : Vector3::down());
        sure += Check(ray, "vertical at " + std::to_string(at.x) + "," + std::to_string(at.z));
    }
    // Oblique rays, camera-like, towards points of the mesh.
    for (int i = 0; i < 1500; ++i) {
        Vector3 target = node.TransformPoint({unit(rng) * 400, 0, unit(rng) * 400});
        Vector3 from = target + Vector3(unit(rng) * 300, 20 + 200 * std::fabs(unit(rng)), unit(rng) * 300);
        sure += Check(Ray(from, target - from), "oblique " + std::to_string(i));
    }
    EXPECT_GT(sure, 2000);  // the rays do meet the mesh
}

// Right beside the shared edges, where the long triangles meet and a split of the collider's index is
// likely, the mesh has no gaps: every point strictly inside the outline is hit, at the surface's height.
TEST_P(PhysicsThinTriangle, NoGapsBesideSharedEdges) {
    const Mesh& mesh = *collider->sharedMesh();
    const Node& node = collider->node();
    const auto& v = mesh.vertices();
    const auto& t = mesh.triangles();
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> anywhere(0.0f, 1.0f);
    // Along the edge: right by its ends (a fan's hub) or anywhere; beside it: on it, or just off.
    const float ends[] = {1e-5f, 1e-3f, 0.999f};
    const float offsets[] = {0.0f, 1e-5f, -1e-5f, 1e-3f, -1e-3f, 0.02f, -0.02f};
    int checked = 0;
    for (std::size_t i = 0, n = 0; i + 2 < t.size(); i += 3 * 37, ++n) {
        for (int e = 0; e < 3; ++e) {
            Vector3 p = v[t[i + e]], q = v[t[i + (e + 1) % 3]];
            Vector3 dir = q - p;
            Vector3 side = Vector3(-dir.z, 0, dir.x).normalized();
            for (float off : offsets) {
                float along = n % 2 == 0 ? ends[(n / 2 + e) % 3] : anywhere(rng);
                Vector3 local = p + dir * along + side * off;
                Vector3 at = node.TransformPoint({local.x, 0, local.z});
                Ray ray(at + Vector3(0, 100, 0), Vector3::down());
                double sure, possible;
                reference->Cast(ray, sure, possible);
                if (std::isinf(possible)) continue;  // beside an outer edge, outside the mesh
                // Inside the outline unless it is right at its outer edge.
                Ray outward(at + side * 0.01f + Vector3(0, 100, 0), Vector3::down());
                Ray inward(at - side * 0.01f + Vector3(0, 100, 0), Vector3::down());
                double s1, p1, s2, p2;
                reference->Cast(outward, s1, p1);
                reference->Cast(inward, s2, p2);
                if (std::isinf(s1) || std::isinf(s2)) continue;
                RaycastHit hit;
                ASSERT_TRUE(world.Raycast(ray, hit)) << "edge of triangle " << i / 3 << " offset " << off;
                EXPECT_NEAR(hit.distance, possible, kHeightTolerance) << "edge of triangle " << i / 3 << " offset " << off;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 300);
}

// The batch the sections use gives the same nearest hits as single casts.
TEST_P(PhysicsThinTriangle, BatchesAgreeWithSingleCasts) {
    const Node& node = collider->node();
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<RaycastCommand> cmds;
    for (int i = 0; i < 2000; ++i) {
        Vector3 at = node.TransformPoint({unit(rng) * 410, 0, unit(rng) * 410});
        cmds.push_back({at + Vector3(0, 50, 0), Vector3::down(), Mathf::MaxValue, PhysicsWorld::AllLayers, 2});
    }
    std::vector<RaycastHit> results(cmds.size() * 2);
    world.ScheduleBatchMultiHit(cmds, results, 1).Complete();
    for (std::size_t i = 0; i < cmds.size(); ++i) {
        RaycastHit single;
        bool hit = world.Raycast(Ray(cmds[i].from, cmds[i].direction), single);
        ASSERT_EQ(results[2 * i].collider != nullptr, hit) << i;
        if (hit) {
            EXPECT_EQ(results[2 * i].distance, single.distance) << i;
            EXPECT_EQ(results[2 * i].triangleIndex, single.triangleIndex) << i;
        }
        EXPECT_EQ(results[2 * i + 1].collider, nullptr) << i;  // one collider: one hit at most
    }
}

const Case kCases[] = {
    {"fan", [] { return Fan(4000, 400, -0.05f); }, {0, 0, 0}, 0, true},
    {"fan_moved_and_turned", [] { return Fan(4000, 400, -0.05f); }, {5000, 0, -3000}, 33, true},
    {"zigzag_across_a_disc", [] { return ZigZag(2000, 400, -0.05f); }, {0, 0, 0}, 0, false},
    {"crossing_fans", [] { return CrossingFans(2000, 400); }, {-200, 0, 700}, -71, true},
};

INSTANTIATE_TEST_SUITE_P(Meshes, PhysicsThinTriangle, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvisk::engine
