/*
 * Checks the exclusion area manager from its geometry up to its stored records. Building a band
 * from a line and checking an outline are static functions and run without a scene; the other
 * tests add areas by name on the fixture's scene and probe the ground with rays and a working
 * section. An area is inactive when added and has to be switched on before a ray can meet it.
 * After a removal or a load the tests run a frame before they cast rays.
 */
#include "FieldFixture.h"

#include "engine/log/LogCapture.h"
#include "field/ExcludedAreaItem.h"
#include "guidance/PathObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tarvisk::testing {
namespace {

using OutlineError = ExcludeManager::OutlineError;
using engine::Vector3;
using Ring = std::vector<Vector3>;

// NaN compares unequal to everything, itself included, and every less-than test with it is false,
// so a plain check for zero or a range can let it through. Hence the separate cases for it below.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Adds nothing to the fixture; it only gives the tests of this suite their own name.
class ExcludeManagerTest : public FieldFixture {};

// --- Bands beside a line --------------------------------------------------------------------------

TEST(ExcludeBand, LiesOnTheAskedSideFromItsStartToItsWidth) {
    // The line runs along z at x = 0, so the side and the distance of each band point can be read
    // from x alone, with positive x on the right.
    const Ring north{{0, 0, 0}, {0, 0, 100}};
    struct Case {
        const char* what;
        // The sign of `offset` and `width` is ignored; only `dir` decides the side.
        float offset, width;
        int dir;
        float inner, outer;  // x of the band's edges
    };
    // A `dir` of 1 or 2 gives the right side, 0 or -1 the left. The inner edge lies 0.01 m beyond
    // the offset and the outer edge one width further: offset 3 and width 2 give 3 + 0.01 = 3.01
    // and 3.01 + 2 = 5.01.
    const Case cases[] = {
        {"right of the line, width 3", 0.0f, 3.0f, 1, 0.01f, 3.01f},
        {"left of the line, width 3", 0.0f, 3.0f, 0, -0.01f, -3.01f},
        {"right, from a 6 m implement's edge, width 2", 3.0f, 2.0f, 2, 3.01f, 5.01f},
        {"a negative width counts as its size", 0.0f, -3.0f, 1, 0.01f, 3.01f},
        {"a negative offset counts as its size", -3.0f, 2.0f, -1, -3.01f, -5.01f},
    };
    for (const Case& c : cases) {
        const std::optional<Ring> ring = ExcludeManager::CreateAreaPointsFromLine(north, c.offset, c.width, c.dir);
        // Fatal, because the ring is dereferenced from here on.
        ASSERT_TRUE(ring) << c.what;
        ASSERT_GE(ring->size(), 4u) << c.what;
        // Up the inner edge, then back down the outer one, the ends reaching past the line's by the offset.
        const Vector3 first = ring->front(), last = ring->back();
        // The two edges have the same number of points, so the ring splits in the middle: with
        // four points, 0 and 1 are the inner edge, 2 and 3 the outer one.
        const std::size_t half = ring->size() / 2;
        EXPECT_NEAR(first.x, c.inner, 0.011f) << c.what;
        EXPECT_NEAR(last.x, c.outer, 0.011f) << c.what;
        EXPECT_LT(first.z, (*ring)[half - 1].z) << c.what << ": the inner edge runs with the line";
        EXPECT_GT((*ring)[half].z, last.z) << c.what << ": the outer edge runs back";
        // The inner edge is lengthened by its own distance from the line: at 3.01 m it runs from z
        // = -3.01 to z = 103.01.
        EXPECT_NEAR(first.z, -std::fabs(c.inner), 0.011f) << c.what;
        EXPECT_NEAR((*ring)[half - 1].z, 100.0f + std::fabs(c.inner), 0.011f) << c.what;
        // Looks at every point and not just the four corners, so extra points between them have to
        // stay inside the band too.
        for (const Vector3& p : *ring) {
            EXPECT_GE(std::fabs(p.x), std::fabs(c.inner) - 0.011f) << c.what;
            EXPECT_LE(std::fabs(p.x), std::fabs(c.outer) + 0.011f) << c.what;
            // The product is positive only when both have the same sign. It also catches a point
            // on the line itself, x = 0, which the bounds above let through when the inner edge is
            // at 0.01.
            EXPECT_GT(p.x * c.inner, 0.0f) << c.what << ": on the asked side";
        }
    }
}

// Failure is an empty optional, not an empty ring. A single point gives no direction to lay a band
// along, and a width of 0 encloses nothing.
TEST(ExcludeBand, IsNotMadeFromWhatGivesNoBand) {
    const Ring north{{0, 0, 0}, {0, 0, 100}};
    const Ring onePoint{{0, 0, 0}};
    EXPECT_FALSE(ExcludeManager::CreateAreaPointsFromLine(north, 0.0f, 0.0f, 1)) << "width 0";
    EXPECT_FALSE(ExcludeManager::CreateAreaPointsFromLine(north, 0.0f, nan, 1)) << "width not a number";
    // The width is usable here, so only the offset can be the cause.
    EXPECT_FALSE(ExcludeManager::CreateAreaPointsFromLine(north, inf, 2.0f, 1)) << "offset not finite";
    EXPECT_FALSE(ExcludeManager::CreateAreaPointsFromLine(onePoint, 0.0f, 2.0f, 1)) << "a single point";
    EXPECT_FALSE(ExcludeManager::CreateAreaPointsFromLine({}, 0.0f, 2.0f, 1)) << "no line";
}

// --- Outlines -------------------------------------------------------------------------------------

TEST(ExcludeOutline, IsRefusedWithItsFaultOrTakenWhole) {
    struct Case {
        const char* what;
        // The optional keeps two cases apart: nullopt is passed on as a null pointer and is
        // `missing`, while an empty ring is an outline with too few points.
        std::optional<Ring> ring;
        std::optional<std::vector<Ring>> holes;
        OutlineError expected;
    };
    const Ring square{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    // What counts is the number of different places, not of points: (5, 0, 0) and (5, 0, 0.0004)
    // are 0.4 mm apart and count as one, and four points that alternate between two places count
    // as two. Heights and holes are checked for finite values as well. A ring that crosses itself
    // is no fault.
    const Case cases[] = {
        {"no outline", std::nullopt, std::nullopt, OutlineError::missing},
        {"no points", Ring{}, std::nullopt, OutlineError::tooFewPoints},
        {"two points", Ring{{0, 0, 0}, {5, 0, 0}}, std::nullopt, OutlineError::tooFewPoints},
        {"three points, two the same", Ring{{0, 0, 0}, {5, 0, 0}, {5, 0.0f, 0.0004f}}, std::nullopt,
         OutlineError::tooFewPoints},
        {"four points on two places", Ring{{0, 0, 0}, {5, 0, 5}, {0, 0, 0}, {5, 0, 5}}, std::nullopt,
         OutlineError::tooFewPoints},
        {"a coordinate not a number", Ring{{0, 0, 0}, {nan, 0, 0}, {5, 0, 5}}, std::nullopt, OutlineError::notFinite},
        {"an infinite height", Ring{{0, inf, 0}, {5, 0, 0}, {5, 0, 5}}, std::nullopt, OutlineError::notFinite},
        {"a hole not a number", square, std::vector<Ring>{{{1, 0, 1}, {2, 0, nan}, {2, 0, 2}}},
         OutlineError::notFinite},
        {"a triangle", Ring{{0, 0, 0}, {5, 0, 0}, {5, 0, 5}}, std::nullopt, OutlineError::none},
        {"a square with a hole", square, std::vector<Ring>{{{4, 0, 4}, {6, 0, 4}, {6, 0, 6}, {4, 0, 6}}},
         OutlineError::none},
        {"a self-crossing bow tie", Ring{{0, 0, 0}, {10, 0, 10}, {10, 0, 0}, {0, 0, 10}}, std::nullopt,
         OutlineError::none},
    };
    // `&*` turns a filled optional into a pointer to its content, the form in which CheckOutline
    // takes both rings and holes.
    for (const Case& c : cases)
        EXPECT_EQ(ExcludeManager::CheckOutline(c.ring ? &*c.ring : nullptr, c.holes ? &*c.holes : nullptr),
                  c.expected)
            << c.what;
}

// Covers both ways of adding, a pointer to one ring and a list of rings. An empty list has no
// first ring to serve as outline, so it counts as missing, just like a null pointer.
TEST_F(ExcludeManagerTest, ARefusedOutlineStoresNothing) {
    const Ring two{{0, 0, 0}, {5, 0, 0}};
    const Ring broken{{0, 0, 0}, {nan, 0, 0}, {5, 0, 5}};
    EXPECT_EQ(excludes->AddArea(&two, "a"), OutlineError::tooFewPoints);
    EXPECT_EQ(excludes->AddArea(&broken, "b"), OutlineError::notFinite);
    EXPECT_EQ(excludes->AddArea(nullptr, "c"), OutlineError::missing);
    EXPECT_EQ(excludes->AddArea(std::vector<Ring>{}, "d"), OutlineError::missing);
    EXPECT_TRUE(excludes->GetAllNames().empty());
}

// --- Surfaces -------------------------------------------------------------------------------------

TEST_F(ExcludeManagerTest, AnActiveAreaIsATaggedSurfaceThatKeepsTheSectionsOff) {
    // The square spans 10 to 20, so (15, 15) is its centre and (15, 30) lies 10 m past its edge.
    const Ring square = Square(10, 10, 10);
    ASSERT_EQ(excludes->AddArea(&square, "pond"), OutlineError::none);
    EXPECT_FALSE(excludes->GetAreaState("pond")) << "made inactive";
    EXPECT_FALSE(ExcludedAt(15, 15));
    EXPECT_TRUE(SectionWorksAt(15, 15)) << "an inactive area has no effect";

    // Activation shows in three ways: the state reads true, a ray from above meets a collider with
    // the tag and at the height of an exclusion area, and a section placed there stops working.
    excludes->SetAreaState("pond", true);
    EXPECT_TRUE(excludes->GetAreaState("pond"));
    engine::RaycastHit hit;
    ASSERT_TRUE(eng.physics().Raycast(engine::Ray({15, 10, 15}, Vector3::down()), hit));
    EXPECT_EQ(hit.collider->tag(), "ExcludedArea");
    EXPECT_NEAR(hit.point.y, ExcludedArea::areaY, 1e-5f);
    EXPECT_FALSE(SectionWorksAt(15, 15)) << "over the area";
    EXPECT_TRUE(SectionWorksAt(15, 30)) << "beside it";

    excludes->SetAreaState("pond", false);
    Frame();
    EXPECT_FALSE(ExcludedAt(15, 15));
    // The section must work again in the same spot, so the area leaves no effect behind.
    EXPECT_TRUE(SectionWorksAt(15, 15)) << "deactivated";
}

TEST_F(ExcludeManagerTest, HolesStayWorkableAndACrossedOutlineExcludesBothLoops) {
    struct Case {
        const char* what;
        Ring ring;
        std::vector<Ring> holes;
        // Points as x, z pairs: those where a ray must meet the area and those where it must not.
        std::vector<std::array<float, 2>> excluded, free;
    };
    // The square spans 0 to 30 and its hole 10 to 20, so (5, 5) and (25, 25) lie in the frame and
    // (15, 15) in the hole. The loops of the bow tie open to the left and right, which leaves (15,
    // 5) and (15, 25) in the notches outside it. They wind in opposite directions, so their signed
    // areas cancel to 0, yet both must be filled.
    const Case cases[] = {
        {"a square with a square hole", Square(0, 0, 30), {Square(10, 10, 10)}, {{5, 5}, {25, 25}}, {{15, 15}}},
        // The bow tie's two loops meet at (15, 15); even-odd fills both.
        {"a bow tie", Ring{{0, 0, 0}, {30, 0, 30}, {30, 0, 0}, {0, 0, 30}}, {}, {{5, 15}, {25, 15}}, {{15, 5}, {15, 25}}},
    };
    for (const Case& c : cases) {
        // A case without holes passes a null pointer instead of an empty list.
        const std::vector<Ring>* holes = c.holes.empty() ? nullptr : &c.holes;
        ASSERT_EQ(excludes->AddArea(&c.ring, holes, c.what), OutlineError::none) << c.what;
        excludes->SetAreaState(c.what, true);
        for (const auto& p : c.excluded) EXPECT_TRUE(ExcludedAt(p[0], p[1])) << c.what << " at " << p[0] << "," << p[1];
        for (const auto& p : c.free) EXPECT_FALSE(ExcludedAt(p[0], p[1])) << c.what << " at " << p[0] << "," << p[1];
        // The square covers (15, 5) and (15, 25), which the bow tie must leave free, so its
        // surface has to be gone before the next case.
        excludes->RemoveArea(c.what);
        Frame();
    }
}

TEST_F(ExcludeManagerTest, AnAreaKeepsItsOwnCopyOfTheOutline) {
    // The source ring is emptied before the area is activated, so a surface built on activation
    // can only come from the manager's own copy.
    Ring outline = Square(0, 0, 10);
    ASSERT_EQ(excludes->AddArea(&outline, "copy"), OutlineError::none);
    outline.clear();  // the field area it came from is gone
    excludes->SetAreaState("copy", true);
    EXPECT_TRUE(ExcludedAt(5, 5));
}

TEST_F(ExcludeManagerTest, TheOutlineIsDrawnOnlyWhenAsked) {
    const Ring square = Square(0, 0, 10);
    excludes->AddArea(&square, "a");
    // The request is not remembered: once the area is active, its outline still starts hidden and
    // has to be asked for again.
    excludes->SetAreaBorderline("a", true);  // inactive: nothing to draw
    excludes->SetAreaState("a", true);
    const ExcludedAreaItem& item = *excludes->Areas().front();
    // Fatal, because the outline is dereferenced below.
    ASSERT_NE(item.Borderline(), nullptr);
    EXPECT_FALSE(item.BorderlineShown()) << "made hidden";
    // The ring does not repeat its first point at the end, so the drawn line has to close itself.
    EXPECT_TRUE(item.Borderline()->loop);
    excludes->SetAreaBorderline("a", true);
    EXPECT_TRUE(item.BorderlineShown());
    excludes->SetAreaBorderline("a", false);
    EXPECT_FALSE(item.BorderlineShown());
}

TEST_F(ExcludeManagerTest, ARepeatedNameActsOnEveryAreaOfThatName) {
    // The squares cover x from 0 to 10, 20 to 30 and 40 to 50, so the probes at 5, 25 and 45 each
    // belong to one area.
    const Ring a = Square(0, 0, 10), b = Square(20, 0, 10), c = Square(40, 0, 10);
    // The manager accepts a repeated name, unlike the panel's dialog, so state changes and removal
    // have to reach every area of that name, even with another area in between.
    excludes->AddArea(&a, "twin");
    excludes->AddArea(&b, "other");
    excludes->AddArea(&c, "twin");
    EXPECT_EQ(excludes->GetAllNames(), (std::vector<std::string>{"twin", "other", "twin"}));
    EXPECT_TRUE(excludes->AreaExists("twin"));
    EXPECT_FALSE(excludes->AreaExists("Twin")) << "exact, case-sensitive";
    excludes->SetAreaState("twin", true);
    EXPECT_TRUE(ExcludedAt(5, 5));
    EXPECT_TRUE(ExcludedAt(45, 5));
    EXPECT_FALSE(ExcludedAt(25, 5));
    excludes->SetAreaStateForAll(true);
    EXPECT_TRUE(ExcludedAt(25, 5));
    // One call removes both twins and leaves "other" active where it was.
    excludes->RemoveArea("twin");
    Frame();
    EXPECT_EQ(excludes->GetAllNames(), (std::vector<std::string>{"other"}));
    EXPECT_FALSE(ExcludedAt(5, 5));
    EXPECT_FALSE(ExcludedAt(45, 5));
    EXPECT_TRUE(ExcludedAt(25, 5));
    excludes->SetAreaStateForAll(false);
    EXPECT_FALSE(ExcludedAt(25, 5));
    // An unknown name simply reads as inactive.
    EXPECT_FALSE(excludes->GetAreaState("missing"));
}

TEST_F(ExcludeManagerTest, ImportTakesTheFirstRingAsOutlineAndTheRestAsHoles) {
    ASSERT_EQ(excludes->AddArea(std::vector<Ring>{Square(0, 0, 30), Square(10, 10, 10)}, "imported"), OutlineError::none);
    ASSERT_EQ(excludes->AddArea(std::vector<Ring>{Square(40, 0, 10)}, "single"), OutlineError::none);
    const auto records = excludes->SerializeExcludedAreas();
    // Fatal, because the records are indexed next.
    ASSERT_EQ(records.size(), 2u);
    ASSERT_TRUE(records[0].holes);
    EXPECT_EQ(records[0].holes->size(), 1u);
    // Absence is stored as an empty optional, not as an empty list.
    EXPECT_FALSE(records[1].holes) << "a single ring has no holes";
}

// --- The work file ----------------------------------------------------------------------------------

TEST_F(ExcludeManagerTest, LoadedAreasComeBackInactiveAndUnusableRecordsAreLeftOutWithAWarning) {
    // Takes an active area with a hole through records and back, together with records that cannot
    // be used.
    const Ring square = Square(0, 0, 10);
    const std::vector<Ring> holes{Square(2, 2, 2)};
    excludes->AddArea(&square, &holes, "kept");
    excludes->SetAreaState("kept", true);
    // Taken while "kept" is active; the load below must still bring it back inactive.
    std::vector<SerializableExcludedArea> records = excludes->SerializeExcludedAreas();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].points, square);
    EXPECT_EQ(records[0].name, "kept");
    EXPECT_EQ(records[0].holes, holes);

    // Of the four added records three are refused: two points, no outline, and a coordinate that
    // is NaN. The last has a good outline and no name, so it is kept under an empty name.
    records.push_back({Ring{{0, 0, 0}, {1, 0, 0}}, std::string("flat"), std::nullopt});
    records.push_back({std::nullopt, std::string("empty"), std::nullopt});
    records.push_back({Ring{{0, 0, 0}, {nan, 0, 0}, {1, 0, 1}}, std::string("broken"), std::nullopt});
    records.push_back({Square(20, 0, 5), std::nullopt, std::nullopt});
    // Has to exist before the load in order to catch its warnings.
    engine::LogCapture log;
    excludes->DeserializeExcludedAreas(records);
    // Loading replaces what was there: "kept" appears once, although it was still stored when the
    // load began.
    EXPECT_EQ(excludes->GetAllNames(), (std::vector<std::string>{"kept", ""}));
    const auto lines = log.Lines();
    // Counts one warning per refused record; lines of other levels or with another prefix do not
    // matter.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const engine::LogLine& l) {
                                return l.level == engine::LogLevel::Warning && l.text.starts_with("ExcludeManager: ");
                            }),
              3);
    EXPECT_FALSE(excludes->GetAreaState("kept")) << "loaded areas start inactive";
    Frame();
    EXPECT_FALSE(ExcludedAt(5, 5)) << "the surface of before the load is gone";
    EXPECT_TRUE(SectionWorksAt(5, 5)) << "sections work over a loaded area until it is activated";
    excludes->SetAreaState("kept", true);
    EXPECT_TRUE(ExcludedAt(5, 5));
    // The hole spans 2 to 4, so (3, 3) is its centre, while (5, 5) lies on the area outside it.
    EXPECT_FALSE(ExcludedAt(3, 3)) << "its hole came back";
}

}  // namespace
}  // namespace tarvisk::testing
