/*
 * Prints the bounding boxes of the fresh salon's arrows, tools and other tray sprites to standard
 * output; it expects nothing, so the printout is its only result.
 */
#include "tests/salon/interaction_salon_fixture.h"
#include <cstdio>
namespace touch_test {
TEST_F(SalonTest, ScratchBoxes) {
    auto pr = [](const char* n, const Node* x) {
        // Printed as name, min x, min y, max x, max y.
        Rect b = x->boundingBox();
        std::printf("%s %.1f %.1f %.1f %.1f\n", n, b.minX(), b.minY(), b.maxX(), b.maxY());
    };
    pr("next", s->next_btn.get()); pr("prev", s->prev_btn.get());
    pr("scissor", s->scissor_desk.get()); pr("straight", s->straightener_desk.get());
    pr("belt", s->belt_desk.get()); pr("food", s->food_tray_desk.get());
    pr("shampoo", s->shampoo_desk.get()); pr("grow", s->grow_spray_desk.get()); pr("dyebox", s->hair_dye_box.get());
    pr("nailc", s->nail_cutter_desk.get()); pr("locket", s->locket_desk.get());
    pr("thum_next", s->thum_next.get()); pr("thum_prev", s->thum_prev.get());
}
}
