/*
 * Bounds a transformed rectangle by mapping its four corners and keeping the extremes, since
 * rotation or mirroring can make any corner the outermost.
 */
#include "platform/core/types.h"

#include <algorithm>

namespace engine {

Rect Affine::applyToRect(const Rect& r) const {
    const Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.maxX(), r.maxY()}),
                       apply({r.minX(), r.maxY()})};
    // Seeded from a corner, so (0, 0) isn't drawn into the box.
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace engine
