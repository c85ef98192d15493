#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "coverage/PolygonTessellator.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"

namespace tarvisk {
namespace {

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using engine::Vector3;

using Ring = std::vector<Vector3>;

Ring Square(float x0, float z0, float size, float y = 0.0f) {
    return {{x0, y, z0}, {x0 + size, y, z0}, {x0 + size, y, z0 + size}, {x0, y, z0 + size}};
}

Ring Reversed(Ring ring) {
    std::reverse(ring.begin(), ring.end());
    return ring;
}

struct Mesh {
    bool ok = false;
    std::vector<Vector3> vertices{{9, 9, 9}};  // stale content the call must clear
    std::vector<std::int32_t> indices{7};
    std::vector<Vector2> uvs{{9, 9}};
};

Mesh Tessellate(const Ring& main, const std::vector<Ring>& holes, std::int32_t limit = 65000) {
    Mesh mesh;
    mesh.ok = PolygonTessellator::TessellatePolygon(main, holes, mesh.vertices, mesh.indices, mesh.uvs, limit);
    return mesh;
}

struct Corners {
    Vector3 a, b, c;
};

Corners TriangleAt(const Mesh& mesh, std::size_t t) {
    return {mesh.vertices[mesh.indices[3 * t]], mesh.vertices[mesh.indices[3 * t + 1]],
            mesh.vertices[mesh.indices[3 * t + 2]]};
}

// Twice the area, positive when the corners run clockwise seen from above (the face points up).
float UpArea2(const Corners& t) { return Vector3::Cross(t.b - t.a, t.c - t.a).y; }

class PolygonTessellatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        consoleWasEnabled = Log::IsConsoleEnabled();
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override { Log::SetConsoleEnabled(consoleWasEnabled); }

    bool consoleWasEnabled = true;
};

// The orientation of the given rings must not matter: the outer ring is forced counter-clockwise,
// the holes clockwise.
TEST_F(PolygonTessellatorTest, SquareWithSquareHoleLeavesTheHoleEmpty) {
    struct Case {
        std::string name;
        Ring outer, hole;
    };
    const Ring outer = Square(0, 0, 10, 0.7f);
    const Ring hole = Square(3, 3, 4, -2.0f);
    const std::vector<Case> cases = {
        {"outer counter-clockwise, hole clockwise", outer, Reversed(hole)},
        {"both counter-clockwise", outer, hole},
        {"both clockwise", Reversed(outer), Reversed(hole)},
        {"outer clockwise, hole counter-clockwise", Reversed(outer), hole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const Mesh mesh = Tessellate(c.outer, {c.hole});
        ASSERT_TRUE(mesh.ok);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(mesh.vertices.size(), 8u);
        ASSERT_EQ(mesh.indices.size(), 8u * 3u);
        ASSERT_EQ(mesh.uvs.size(), mesh.vertices.size());
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
            EXPECT_EQ(mesh.vertices[i].y, 0.0f);
            EXPECT_TRUE(mesh.uvs[i].ExactlyEquals({mesh.vertices[i].x, mesh.vertices[i].z}));
        }
        float area2 = 0.0f;
        for (std::size_t t = 0; t < 8; ++t) {
            const Corners corners = TriangleAt(mesh, t);
            EXPECT_GT(UpArea2(corners), 0.0f) << "triangle " << t << " faces down";
            area2 += UpArea2(corners);
            const Vector3 centroid = (corners.a + corners.b + corners.c) / 3.0f;
            const bool inHole = centroid.x > 3 && centroid.x < 7 && centroid.z > 3 && centroid.z < 7;
            EXPECT_FALSE(inHole) << "triangle " << t;
        }
        EXPECT_FLOAT_EQ(area2 / 2.0f, 100.0f - 16.0f);
    }
}

TEST_F(PolygonTessellatorTest, SelfCrossingOutlineFillsByEvenOddWithANewVertex) {
    // A bow tie: the crossing at (1, 1) becomes a vertex of its own.
    const Ring bowTie = {{0, 0, 0}, {2, 0, 2}, {2, 0, 0}, {0, 0, 2}};
    const Mesh mesh = Tessellate(bowTie, {});
    ASSERT_TRUE(mesh.ok);
    EXPECT_EQ(mesh.vertices.size(), 5u);
    ASSERT_EQ(mesh.indices.size(), 6u);
    EXPECT_NE(std::find(mesh.vertices.begin(), mesh.vertices.end(), Vector3(1, 0, 1)), mesh.vertices.end());
    float area2 = 0.0f;
    for (std::size_t t = 0; t < 2; ++t) {
        EXPECT_GT(UpArea2(TriangleAt(mesh, t)), 0.0f);
        area2 += UpArea2(TriangleAt(mesh, t));
    }
    EXPECT_FLOAT_EQ(area2 / 2.0f, 2.0f);

    // Overlapping holes cancel where they overlap: that part is filled again.
    const Mesh overlap = Tessellate(Square(0, 0, 10), {Square(2, 2, 4), Square(4, 4, 4)});
    ASSERT_TRUE(overlap.ok);
    float overlapArea2 = 0.0f;
    for (std::size_t t = 0; t < overlap.indices.size() / 3; ++t) overlapArea2 += UpArea2(TriangleAt(overlap, t));
    EXPECT_FLOAT_EQ(overlapArea2 / 2.0f, 100.0f - 16.0f - 16.0f + 2.0f * 4.0f);
}

// Imported rings often repeat their first point at the end; repeated points merge.
TEST_F(PolygonTessellatorTest, RepeatedAndCollinearPointsNeedNoCare) {
    struct Case {
        std::string name;
        Ring ring;
        std::size_t vertices, triangles;
    };
    const std::vector<Case> cases = {
        {"closed ring", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}}, 4, 2},
        {"repeated corner", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, 4, 2},
        {"no area", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh mesh = Tessellate(c.ring, {});
        ASSERT_TRUE(mesh.ok);
        EXPECT_EQ(mesh.vertices.size(), c.vertices);
        EXPECT_EQ(mesh.indices.size(), 3 * c.triangles);
    }
}

TEST_F(PolygonTessellatorTest, HolesOfTwoPointsOrFewerAreIgnored) {
    const Ring line = {{4, 0, 4}, {6, 0, 6}};
    const Mesh mesh = Tessellate(Square(0, 0, 10), {line, Ring{}, Ring{{5, 0, 5}}});
    ASSERT_TRUE(mesh.ok);
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.indices.size(), 6u);
}

TEST_F(PolygonTessellatorTest, FailuresLeaveNoSurfaceAndLogOneError) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string name;
        Ring main;
        std::vector<Ring> holes;
        std::int32_t limit;
        std::string error;
    };
    const std::string tooFew = "Main polygon has too few points.";
    const std::string tooMany = "Vertices count exceeded maximal possible value - mesh not generated";
    const std::vector<Case> cases = {
        {"no points", {}, {}, 65000, tooFew},
        {"two points", {{0, 0, 0}, {1, 0, 1}}, {Square(0, 0, 1)}, 65000, tooFew},
        {"one vertex over the limit", Square(0, 0, 10), {Square(3, 3, 4)}, 7, tooMany},
        {"non-finite point", {{0, 0, 0}, {1, 0, nan}, {0, 0, 1}}, {}, 65000,
         "Polygon tessellation failed: non-finite coordinates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const Mesh mesh = Tessellate(c.main, c.holes, c.limit);
        EXPECT_FALSE(mesh.ok);
        EXPECT_TRUE(mesh.vertices.empty());
        EXPECT_TRUE(mesh.indices.empty());
        EXPECT_TRUE(mesh.uvs.empty());
        const std::vector<engine::LogLine> expected = {{LogLevel::Error, c.error}};
        EXPECT_EQ(log.Lines(), expected);
    }

    // Exactly at the limit is still allowed.
    EXPECT_TRUE(Tessellate(Square(0, 0, 10), {Square(3, 3, 4)}, 8).ok);
}

TEST_F(PolygonTessellatorTest, ContoursAreTheRingsInTheGroundPlane) {
    const Ring ring = {{1, 5, 2}, {-3, 6, 4.5f}};
    const std::vector<Vector2> points = PolygonTessellator::CastPolygonPoints(ring);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[0].ExactlyEquals({1, 2}));
    EXPECT_TRUE(points[1].ExactlyEquals({-3, 4.5f}));
    const auto contour = PolygonTessellator::ToContour(points);
    ASSERT_EQ(contour.size(), 2u);
    EXPECT_EQ(contour[1], (PolygonTessellator::ContourVertex{-3.0, 4.5, 0.0}));
}

}  // namespace
}  // namespace tarvisk
