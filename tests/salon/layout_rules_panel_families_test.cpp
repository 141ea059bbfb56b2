// Opening the panel for one family only moves that family's thumbnails: thumbnails of a family shown
// before stay in their slots until the panel is closed, and closing clears every family at once.
#include <functional>
#include <gtest/gtest.h>

#include "dressup_salon_fixture.h"

namespace dressup_test {
namespace {

struct OpenPair {
    const char* name;
    void (Level_Screen_1::*first)();
    ThumbArray Level_Screen_1::*first_thumbs;
    int first_count;
    const std::vector<double>* first_slots;
    void (Level_Screen_1::*second)();
    ThumbArray Level_Screen_1::*second_thumbs;
    int second_count;
    const std::vector<double>* second_slots;
};

const OpenPair kPairs[] = {
    {"hair_then_ear_colours", &L::show_hair_color, &L::hair_color_thumbs, 8, &kFourSlots, &L::show_ear_color,
     &L::ear_color_thumbs, 8, &kFourSlots},
    {"hair_bands_then_belts", &L::show_hairbands, &L::hair_band_thumbs, 15, &kFiveSlots, &L::show_belts,
     &L::belt_thumbs, 12, &kFourSlots},
    {"foods_then_eyes", &L::show_foods, &L::food_thumbs, 15, &kFiveSlots, &L::show_eyes, &L::eye_thumbs, 15,
     &kFiveSlots},
};

class PanelFamiliesTest : public DressUpTest, public ::testing::WithParamInterface<OpenPair> {
  protected:
    // Thumbnails 1..n of page 0 in their slots, the rest of the family parked.
    void expect_first_page(const ThumbArray& thumbs, int count, const std::vector<double>& slots) {
        const int per_page = static_cast<int>(slots.size());
        for (int k = 1; k <= count; ++k) {
            SCOPED_TRACE(k);
            if (k <= per_page) {
                EXPECT_TRUE(at(thumbs[k].get(), slots[k - 1], kRowY));
            } else {
                EXPECT_TRUE(parked(thumbs[k].get()));
            }
        }
    }
};

TEST_P(PanelFamiliesTest, ASecondFamilyLeavesTheFirstOnScreenUntilClosed) {
    const OpenPair& p = GetParam();
    std::invoke(p.first, s);
    std::invoke(p.second, s);

    {
        SCOPED_TRACE("the family opened second");
        expect_first_page(s->*p.second_thumbs, p.second_count, *p.second_slots);
    }
    {
        SCOPED_TRACE("the family opened first is not moved by the second opening");
        expect_first_page(s->*p.first_thumbs, p.first_count, *p.first_slots);
    }

    s->close_thum_panel();
    for (int k = 1; k <= p.first_count; ++k) EXPECT_TRUE(parked((s->*p.first_thumbs)[k].get())) << k;
    for (int k = 1; k <= p.second_count; ++k) EXPECT_TRUE(parked((s->*p.second_thumbs)[k].get())) << k;
}

INSTANTIATE_TEST_SUITE_P(Pairs, PanelFamiliesTest, ::testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dressup_test
