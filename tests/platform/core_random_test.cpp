// The seedable random source: the same seed repeats, values stay in their ranges.
#include <gtest/gtest.h>

#include "platform/core/random.h"

namespace {

// Two generators with one seed are drawn in step and must agree, while a third with another seed
// must differ at least once.
TEST(RandomTest, SameSeedSameStreamAndValuesInRange) {
    engine::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const float x = a.unit();
        EXPECT_EQ(x, b.unit());
        differs |= x != c.unit();
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
        const float s = a.signedUnit();
        // The result is dropped, but the draw keeps b level with a for the next comparison.
        b.signedUnit();
        EXPECT_GE(s, -1.0f);
        EXPECT_LT(s, 1.0f);
        const float r = a.range(5, 7);
        b.range(5, 7);
        EXPECT_GE(r, 5.0f);
        EXPECT_LE(r, 7.0f);
    }
    EXPECT_TRUE(differs);
    a.seed(7);
    b.seed(7);
    EXPECT_EQ(a.next(), b.next());
}

TEST(RandomTest, UnitIsSpreadOverTheInterval) {
    engine::Random r(1);
    int buckets[10] = {};
    for (int i = 0; i < 10000; ++i) ++buckets[int(r.unit() * 10)];
    // 10000 draws over ten buckets average 1000 each, so the bounds allow 15 percent either way.
    for (int n : buckets) {
        EXPECT_GT(n, 850);
        EXPECT_LT(n, 1150);
    }
}

}  // namespace
