// The maxima of the processed sets between two takes.
#include "acquisition/LiveMaxima.h"

#include "datafiles/SampleFileFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr float kNone = -std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(LiveMaximaTest, EachPlaceKeepsItsHighestValueAndNoMarker) {
    CLiveMaxima maxima(6);
    // Place 0 a value then a lower one; 1 only below zero; 2 a marker over a
    // value; 3 values that are no numbers; 4 the overflow, a reading; 5 never given.
    const std::vector<std::vector<float>> sets = {
        {2.5f, -7.0f, 1.0f, kNaN, 9000000.0f, 99.0f},
        {1.0f, -3.0f, kNotBalanced, kInf, 1.0f, 99.0f},
        {-4.0f, -5.0f, kThirdMarker, kNoValue, 2.0f, 99.0f},
    };
    for (const std::vector<float>& set : sets)
        maxima.Add(set.data(), 5);
    std::vector<float> out;
    ASSERT_TRUE(maxima.Take(out));
    EXPECT_EQ(out, (std::vector<float>{2.5f, -3.0f, 1.0f, kNone, 9000000.0f, kNone}));
}

TEST(LiveMaximaTest, ATakeStartsAfresh) {
    CLiveMaxima maxima(2);
    std::vector<float> out;
    EXPECT_FALSE(maxima.Take(out)) << "no set yet";
    const float high[] = {5.0f, 6.0f}, low[] = {1.0f, 2.0f};
    maxima.Add(high, 2);
    ASSERT_TRUE(maxima.Take(out));
    EXPECT_FALSE(maxima.Take(out));
    EXPECT_EQ(out, (std::vector<float>{kNone, kNone}));
    maxima.Add(low, 2);
    ASSERT_TRUE(maxima.Take(out));
    EXPECT_EQ(out, (std::vector<float>{1.0f, 2.0f})) << "the sets before the last take count no more";
    maxima.Add(high, 2);
    maxima.Clear();
    EXPECT_FALSE(maxima.Take(out));
}

} // namespace
