#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "guidance/GeometryExpect.h"
#include "guidance/Utils.h"

namespace tarvisk {
namespace {

using engine::Vector3;
using testing::Exactly;

using Paths = std::vector<std::vector<Vector3>>;

const std::vector<Vector3> kStraight{{0, 0, 0}, {0, 0, 100}};
const std::vector<Vector3> kL{{0, 0, 0}, {0, 0, 50}, {50, 0, 50}};

bool Contains(const std::vector<Vector3>& path, Vector3 point) {
    for (Vector3 p : path) {
        if (p.ExactlyEquals(point)) return true;
    }
    return false;
}

float DistanceToLine(const std::vector<Vector3>& line, Vector3 p) {
    return Vector3::Distance(Utils::ClosestPointInPath(line, p), p);
}

// Ground-plane geometry in double, to measure the offset against the exact parallel.
struct P2 {
    double x, z;
};

P2 Flat(Vector3 v) { return {v.x, v.z}; }

double DistanceToSegment(P2 p, P2 a, P2 b) {
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double length2 = dx * dx + dz * dz;
    const double t = length2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.z - a.z - t * dz);
}

double DistanceToPolyline(const std::vector<P2>& line, P2 p) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, DistanceToSegment(p, line[i], line[i + 1]));
    return best;
}

double DistanceToPaths(const Paths& paths, P2 p) {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& path : paths) {
        std::vector<P2> flat;
        for (Vector3 v : path) flat.push_back(Flat(v));
        if (flat.size() == 1) best = std::min(best, std::hypot(p.x - flat[0].x, p.z - flat[0].z));
        best = std::min(best, DistanceToPolyline(flat, p));
    }
    return best;
}

// Points along a polyline, every vertex and at most step apart (capped per segment).
std::vector<P2> Samples(const std::vector<P2>& line, double step) {
    std::vector<P2> out;
    if (line.empty()) return out;
    out.push_back(line[0]);
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const P2 a = line[i], b = line[i + 1];
        const int n = std::min(400, static_cast<int>(std::hypot(b.x - a.x, b.z - a.z) / step) + 1);
        for (int k = 1; k <= n; ++k) {
            const double t = static_cast<double>(k) / n;
            out.push_back({a.x + t * (b.x - a.x), a.z + t * (b.z - a.z)});
        }
    }
    return out;
}

// A line resampled every half metre, as recording by driving gives it, then turned to heading
// degrees and moved off the origin, and grown 10 km at both ends as guidance lines are.
std::vector<Vector3> AsRecorded(const std::vector<P2>& dense, double heading, P2 shift) {
    const double h = heading * Utils::DegToRad;
    const double c = std::cos(h), s = std::sin(h);
    std::vector<Vector3> line;
    double since = 0.5;
    for (std::size_t i = 0; i < dense.size(); ++i) {
        if (i > 0) since += std::hypot(dense[i].x - dense[i - 1].x, dense[i].z - dense[i - 1].z);
        if (since < 0.5 && i + 1 < dense.size()) continue;
        since = 0.0;
        // Rotating (0, 1) to heading h: north turns clockwise towards east.
        const double x = dense[i].x * c + dense[i].z * s, z = -dense[i].x * s + dense[i].z * c;
        line.push_back({static_cast<float>(x + shift.x), 0.0f, static_cast<float>(z + shift.z)});
    }
    return Utils::PathExtrapolation(line, 10000.0f);
}

std::vector<P2> Dense(double from, double to, P2 (*curve)(double)) {
    std::vector<P2> points;
    for (int i = 0; i <= 200000; ++i) points.push_back(curve(from + (to - from) * i / 200000.0));
    return points;
}

// A gently bending kilometre: 20 m to either side, as a curved guidance line in a large field.
P2 GentleCurve(double t) { return {20.0 * std::sin(t), t * 1000.0 / (2.0 * 3.141592653589793)}; }
// Two loops of 15 m crossing the line's own track, bending at 8 m radius at their tightest.
P2 Loops(double t) { return {15.0 * std::cos(t) - 15.0, 4.0 * t + 15.0 * std::sin(t)}; }
// 100 m north, a half circle of 10 m to the east, 100 m south.
P2 Hairpin(double t) {
    if (t < 100.0) return {0.0, t};
    if (t < 100.0 + 10.0 * 3.141592653589793) {
        const double a = (t - 100.0) / 10.0;
        return {10.0 - 10.0 * std::cos(a), 100.0 + 10.0 * std::sin(a)};
    }
    return {20.0, 100.0 - (t - 100.0 - 10.0 * 3.141592653589793)};
}

TEST(UtilsOffsetPolyline, StraightLineGivesRightThenLeft) {
    Paths paths;
    Utils::GetOffsetPolyline(paths, kStraight, 3);
    ASSERT_EQ(paths.size(), 2u);
    const std::vector<Vector3>& right = paths[0];
    const std::vector<Vector3>& left = paths[1];
    ASSERT_GE(right.size(), 2u);
    ASSERT_GE(left.size(), 2u);
    EXPECT_TRUE(Exactly(right.front(), {3, 0, -3}));
    EXPECT_TRUE(Exactly(right.back(), {3, 0, 103}));
    EXPECT_TRUE(Exactly(left.front(), {-3, 0, 103}));
    EXPECT_TRUE(Exactly(left.back(), {-3, 0, -3}));
    for (Vector3 p : right) EXPECT_EQ(p.x, 3.0f) << p;
    for (Vector3 p : left) EXPECT_EQ(p.x, -3.0f) << p;
    for (const auto& path : paths) {
        for (Vector3 p : path) EXPECT_EQ(p.y, 0.0f);
    }
}

TEST(UtilsOffsetPolyline, StraightLinesRunningAnyWayGiveRightThenLeft) {
    // The straight example turned to each quarter: the right line runs from Q1 to Q2 and the left
    // line from Q4 to Q3 whichever way the line runs across the grid.
    struct Case {
        Vector3 end, rightFrom, rightTo, leftFrom, leftTo;
    };
    const Case cases[] = {
        {{0, 0, 100}, {3, 0, -3}, {3, 0, 103}, {-3, 0, 103}, {-3, 0, -3}},
        {{100, 0, 0}, {-3, 0, -3}, {103, 0, -3}, {103, 0, 3}, {-3, 0, 3}},
        {{0, 0, -100}, {-3, 0, 3}, {-3, 0, -103}, {3, 0, -103}, {3, 0, 3}},
        {{-100, 0, 0}, {3, 0, 3}, {-103, 0, 3}, {-103, 0, -3}, {3, 0, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "towards " << c.end);
        // Two points more along the way, so that the line is long enough to be simplified.
        const std::vector<Vector3> line{{0, 0, 0}, c.end * 0.25f, c.end * 0.5f, c.end * 0.75f, c.end};
        Paths paths;
        Utils::GetOffsetPolyline(paths, line, 3);
        ASSERT_EQ(paths.size(), 2u);
        EXPECT_TRUE(Exactly(paths[0].front(), c.rightFrom));
        EXPECT_TRUE(Exactly(paths[0].back(), c.rightTo));
        EXPECT_TRUE(Exactly(paths[1].front(), c.leftFrom));
        EXPECT_TRUE(Exactly(paths[1].back(), c.leftTo));
        EXPECT_EQ(paths[0].size(), 2u);
        EXPECT_EQ(paths[1].size(), 2u);
    }
}

TEST(UtilsOffsetPolyline, WorksOnTheCentimetreGrid) {
    // A line 12.9 cm east or west of the axis is offset from the nearest centimetre, 13 cm, not from
    // 12 cm (no pull towards the origin); the lines come back at whole centimetres.
    struct Case {
        float x, right, left;
    };
    const Case cases[] = {{0.129f, 3.13f, -2.87f}, {-0.129f, 2.87f, -3.13f}};
    for (const Case& c : cases) {
        const std::vector<Vector3> line{{c.x, 0, 0}, {c.x, 0, 100}};
        Paths paths;
        Utils::GetOffsetPolyline(paths, line, 3);
        ASSERT_EQ(paths.size(), 2u) << c.x;
        for (Vector3 p : paths[0]) EXPECT_EQ(p.x, c.right) << c.x;
        for (Vector3 p : paths[1]) EXPECT_EQ(p.x, c.left) << c.x;
    }
}

TEST(UtilsOffsetPolyline, NothingForNonPositiveOffsetsOrShortLines) {
    const float offsets[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
    for (float offset : offsets) {
        Paths paths;
        Utils::GetOffsetPolyline(paths, kStraight, offset);
        EXPECT_TRUE(paths.empty()) << offset;
    }
    Paths paths;
    Utils::GetOffsetPolyline(paths, std::vector<Vector3>{{1, 0, 1}}, 3);
    Utils::GetOffsetPolyline(paths, {}, 3);
    EXPECT_TRUE(paths.empty());
}

TEST(UtilsOffsetPolyline, ResultsAreAppended) {
    Paths paths;
    Utils::GetOffsetPolyline(paths, kStraight, 3);
    Utils::GetOffsetPolyline(paths, kStraight, 3);
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[2], paths[0]);
    EXPECT_EQ(paths[3], paths[1]);
}

TEST(UtilsOffsetPolyline, LCornerIsMiteredOutsideAndSharpInside) {
    Paths paths;
    Utils::GetOffsetPolyline(paths, kL, 5);
    ASSERT_EQ(paths.size(), 2u);
    const std::vector<Vector3>& right = paths[0];
    const std::vector<Vector3>& left = paths[1];
    EXPECT_TRUE(Contains(right, {5, 0, 45}));
    EXPECT_TRUE(Contains(left, {-5, 0, 55}));
    EXPECT_TRUE(Exactly(right.front(), {5, 0, -5}));
    EXPECT_TRUE(Exactly(right.back(), {55, 0, 45}));
    EXPECT_TRUE(Exactly(left.front(), {55, 0, 55}));
    EXPECT_TRUE(Exactly(left.back(), {-5, 0, -5}));
    // Inner side: the corner point and the two ends, nothing else.
    EXPECT_EQ(right.size(), 3u);
}

TEST(UtilsOffsetPolyline, HeightsAreThoseOfTheFirstPoint) {
    const std::vector<Vector3> climbing{{0, 1.5f, 0}, {0, 4, 50}, {30, 9, 80}};
    Paths paths;
    Utils::GetOffsetPolyline(paths, climbing, 2);
    ASSERT_EQ(paths.size(), 2u);
    for (const auto& path : paths) {
        ASSERT_FALSE(path.empty());
        for (Vector3 p : path) EXPECT_EQ(p.y, 1.5f);
    }
}

TEST(UtilsOffsetPolyline, CurvedLinesStayAtTheOffset) {
    std::vector<Vector3> arc;
    for (int i = 0; i <= 90; ++i) {
        const double a = i * Utils::DegToRad;
        arc.push_back({static_cast<float>(40 * std::cos(a)), 0, static_cast<float>(40 * std::sin(a))});
    }
    Paths paths;
    Utils::GetOffsetPolyline(paths, arc, 4);
    ASSERT_EQ(paths.size(), 2u);
    std::vector<Vector3> flat(arc.begin(), arc.end());
    for (const auto& path : paths) {
        ASSERT_GE(path.size(), 10u);
        // The cap corners are o·√2 away; every vertex in between lies at the offset, within the grid's cm.
        for (std::size_t i = 1; i + 1 < path.size(); ++i) {
            EXPECT_NEAR(DistanceToLine(flat, path[i]), 4.0f, 0.03f) << path[i];
        }
    }
    // Right of the arc's direction of travel (counter-clockwise about the origin) is outside it.
    EXPECT_NEAR(paths[0][paths[0].size() / 2].magnitude(), 44.0f, 0.03f);
    EXPECT_NEAR(paths[1][paths[1].size() / 2].magnitude(), 36.0f, 0.03f);
}

TEST(UtilsOffsetPolyline, ALineCrossingItselfLeavesAClosedHole) {
    // Round a square and out across the first side: the band encloses the square's inside.
    const std::vector<Vector3> loop{{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 10}, {-20, 0, 10}};
    Paths paths;
    Utils::GetOffsetPolyline(paths, loop, 3);
    ASSERT_EQ(paths.size(), 3u);
    // The outer outline's two pieces, from the cap corners Q1 to Q2 and Q4 to Q3.
    EXPECT_TRUE(Exactly(paths[0].front(), {3, 0, -3}));
    EXPECT_TRUE(Exactly(paths[0].back(), {-23, 0, 13}));
    EXPECT_TRUE(Exactly(paths[1].front(), {-23, 0, 7}));
    EXPECT_TRUE(Exactly(paths[1].back(), {-3, 0, -3}));
    const std::vector<Vector3> hole{{3, 0, 13}, {3, 0, 47}, {47, 0, 47}, {47, 0, 13}, {3, 0, 13}};
    EXPECT_EQ(paths[2], hole);
}

TEST(UtilsOffsetPolyline, EndsCloserThanTwiceTheOffsetMergeTheCapsAndDropBothSides) {
    // The caps at the two ends overlap, so no cap corner is a vertex of its own: only the hole is left.
    const std::vector<Vector3> loop{{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 0}, {4, 0, 0}};
    Paths paths;
    Utils::GetOffsetPolyline(paths, loop, 3);
    ASSERT_EQ(paths.size(), 1u);
    const std::vector<Vector3> hole{{3, 0, 3}, {3, 0, 47}, {47, 0, 47}, {47, 0, 3}, {3, 0, 3}};
    EXPECT_EQ(paths[0], hole);
}

TEST(UtilsOffsetPolyline, NarrowUTurnKeepsEveryPieceAwayFromTheLine) {
    const std::vector<Vector3> uTurn{{0, 0, 0}, {0, 0, 60}, {4, 0, 60}, {4, 0, 0}};
    Paths paths;
    Utils::GetOffsetPolyline(paths, uTurn, 5);
    ASSERT_FALSE(paths.empty());
    for (const auto& path : paths) {
        for (Vector3 p : path) EXPECT_GE(DistanceToLine(uTurn, p), 4.98f) << p;
    }
}

TEST(UtilsOffsetPolyline, LinesFollowTheExactParallelWithinTwoCentimetres) {
    // Every point of the lines (vertices and the segments between them) lies at the offset from the
    // line, within 2 cm, measured in double against the line grown by the offset at both ends (the
    // square caps); and every point of the exact parallel that no other part of the line swallows
    // has a line within 2 cm, from cap corner to cap corner.
    struct Case {
        std::string name;
        std::vector<Vector3> line;
        float offset;
        // False where the legs of a hairpin lie closer than twice the offset: the inner side and its
        // cap corners are swallowed, and only the outer line is left.
        bool bothSides = true;
    };
    const std::vector<Vector3> gentle = AsRecorded(Dense(0.0, 2.0 * 3.141592653589793, GentleCurve), 45.0, {0, 0});
    const std::vector<Vector3> loops = AsRecorded(Dense(0.0, 4.0 * 3.141592653589793, Loops), 30.0, {1234.56, -876.54});
    const std::vector<Vector3> hairpin = AsRecorded(Dense(0.0, 231.4159, Hairpin), 200.0, {-345.67, 543.21});
    const Case cases[] = {
        {"gentle curve", gentle, 3.0f}, {"gentle curve", gentle, 30.0f}, {"loops", loops, 3.0f},
        {"loops", loops, 8.0f},         {"hairpin", hairpin, 3.0f},      {"hairpin", hairpin, 12.0f, false},
    };
    constexpr double kTolerance = 0.02;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.offset) + " m");
        const double o = c.offset;
        Paths paths;
        Utils::GetOffsetPolyline(paths, c.line, c.offset);
        ASSERT_GE(paths.size(), c.bothSides ? 2u : 1u);

        std::vector<P2> grown;
        for (Vector3 v : Utils::PathExtrapolation(c.line, c.offset)) grown.push_back(Flat(v));
        double worst = 0.0;
        for (const auto& path : paths) {
            std::vector<P2> flat;
            for (Vector3 v : path) flat.push_back(Flat(v));
            for (P2 p : Samples(flat, 0.5)) worst = std::max(worst, std::fabs(DistanceToPolyline(grown, p) - o));
        }
        EXPECT_LE(worst, kTolerance);

        // The exact parallel on both sides of every stretch of the grown line, where it is not nearer
        // to another part of the line than the offset.
        double missing = 0.0;
        for (std::size_t i = 0; i + 1 < grown.size(); ++i) {
            const P2 a = grown[i], b = grown[i + 1];
            const double length = std::hypot(b.x - a.x, b.z - a.z);
            if (length == 0.0) continue;
            const P2 normal{(b.z - a.z) / length, -(b.x - a.x) / length};
            const int n = std::min(400, static_cast<int>(length / 5.0) + 1);
            for (int k = 0; k < n; ++k) {
                const double t = (k + 0.5) / n;
                const P2 m{a.x + t * (b.x - a.x), a.z + t * (b.z - a.z)};
                for (double side : {1.0, -1.0}) {
                    const P2 q{m.x + side * o * normal.x, m.z + side * o * normal.z};
                    if (DistanceToPolyline(grown, q) < o - 1e-6) continue;
                    missing = std::max(missing, DistanceToPaths(paths, q));
                }
            }
        }
        EXPECT_LE(missing, kTolerance);

        // Cut at the cap corners: the right line from Q1 to Q2, the left line from Q4 to Q3.
        const std::size_t n = c.line.size();
        const Vector3 p0 = c.line[0], p1 = c.line[1], pM = c.line[n - 2], pL = c.line[n - 1];
        const Vector3 nS = Utils::GetLineNormal(p1, p0), eS = Utils::GetLineExtension(p1, p0);
        const Vector3 nE = Utils::GetLineNormal(pM, pL), eE = Utils::GetLineExtension(pM, pL);
        const float f = c.offset;
        const std::vector<Vector3>& left = paths[c.bothSides ? 1 : 0];
        if (c.bothSides) {
            EXPECT_TRUE(testing::Near(paths[0].front(), p0 - nS * f + eS * f, kTolerance));
            EXPECT_TRUE(testing::Near(paths[0].back(), pL + nE * f + eE * f, kTolerance));
        }
        EXPECT_TRUE(testing::Near(left.front(), pL - nE * f + eE * f, kTolerance));
        EXPECT_TRUE(testing::Near(left.back(), p0 + nS * f + eS * f, kTolerance));
    }
}

}  // namespace
}  // namespace tarvisk
