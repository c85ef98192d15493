#include <gtest/gtest.h>

#include "vehicle/SerializableUtmObject.h"

namespace tarvisk {
namespace {

TEST(SerializableUtmObject, HoldsExactlyTheThreeSerialisedFields) {
    // Binding three names compiles only while the record has exactly three data members.
    const SerializableUtmObject utm{34, 512345.25, 5801234.5};
    const auto& [zone, east, north] = utm;
    EXPECT_EQ(zone, 34);
    EXPECT_EQ(east, 512345.25);
    EXPECT_EQ(north, 5801234.5);
    EXPECT_EQ(SerializableUtmObject{}, (SerializableUtmObject{0, 0.0, 0.0}));
}

TEST(SerializableUtmObject, HemisphereIsTheSignOfTheNorthing) {
    struct Case {
        double northing;
        bool southern;
    };
    const Case cases[] = {{5801234.5, false}, {0.0, false}, {-0.0, false}, {9329000.0, false},
                          {-1.0, true},       {-3750000.0, true}, {-8881586.0, true}};
    for (const Case& c : cases) {
        EXPECT_EQ((SerializableUtmObject{34, 500000.0, c.northing}.IsSouthern()), c.southern) << c.northing;
    }
}

}  // namespace
}  // namespace tarvisk
