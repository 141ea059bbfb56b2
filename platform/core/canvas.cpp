/*
 * Checks triangle batches before they are drawn, and turns a scene's quads into upload hints for
 * the target canvas.
 */
#include "platform/core/canvas.h"

#include <algorithm>

#include "platform/core/log.h"

namespace engine {

bool isDrawableBatch(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
    if (!vertices || vertexCount <= 0) return false;
    // Without indices each three vertices in a row make a triangle: 6 pass, 7 do not.
    if (!indices) return vertexCount % 3 == 0;
    if (indexCount <= 0 || indexCount % 3 != 0) return false;
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) {
            log::warn("triangle batch refers to vertex %d of %d; not drawn", indices[i], vertexCount);
            return false;
        }
    }
    return true;
}

void LookAheadCanvas::drawQuad(const Texture& texture, const Vec2 corners[4], Color4 tint) {
    if (tint.a == 0) return;
    // Corners may be rotated, so their bounding box is tested; a tilted quad just off a corner of
    // the view may pass, which costs only an early hint.
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, corners[i].x), x1 = std::max(x1, corners[i].x);
        y0 = std::min(y0, corners[i].y), y1 = std::max(y1, corners[i].y);
    }
    const Rect shown = visibleRect();
    if (x1 <= shown.minX() || x0 >= shown.maxX() || y1 <= shown.minY() || y0 >= shown.maxY()) return;
    target_.prepareAhead(texture, false);
}

}  // namespace engine
