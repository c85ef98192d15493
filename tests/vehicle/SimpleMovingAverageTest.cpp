#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vehicle/SimpleMovingAverage.h"

namespace tarvisk {
namespace {

TEST(SimpleMovingAverage, AveragesTheLastKInputs) {
    struct Case {
        int k;
        std::vector<float> inputs;
        std::vector<float> results;
    };
    const Case cases[] = {
        {5, {1, 2, 3}, {1, 1.5f, 2}},
        {5, {1, 2, 3, 4, 5, 6}, {1, 1.5f, 2, 2.5f, 3, 4}},
        {1, {4, -2, 7}, {4, -2, 7}},
        {2, {1, 3, 5, 5}, {1, 2, 4, 5}},
    };
    for (const Case& c : cases) {
        SimpleMovingAverage average(c.k);
        for (std::size_t i = 0; i < c.inputs.size(); ++i)
            EXPECT_FLOAT_EQ(average.Update(c.inputs[i]), c.results[i]) << "k " << c.k << ", input " << i;
    }
}

TEST(SimpleMovingAverage, RefusesAWindowBelowOne) {
    for (int k : {0, -1, -100}) {
        try {
            SimpleMovingAverage average(k);
            ADD_FAILURE() << "k " << k << " was accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), "k: Must be greater than 0") << k;
        }
    }
}

}  // namespace
}  // namespace tarvisk
