#include "platform/core/upload_pixels.h"

#include <cstddef>

namespace engine {
namespace {

// Whether row `y` has a fully transparent pixel, and whether all of its pixels are opaque.
void scanRow(const std::uint8_t* row, int width, bool* anyClear, bool* allOpaque) {
    unsigned clear = 0, lowest = 255;
    for (int x = 0; x < width; ++x) {
        const unsigned a = row[std::size_t(x) * 4 + 3];
        clear |= a == 0;
        lowest = a < lowest ? a : lowest;
    }
    *anyClear = clear != 0;
    *allOpaque = lowest == 255;
}

// near[x + 1]: whether column x shows something in row y or in a row beside it (near is padded by one
// column each side, left clear).
void markNearColumns(const std::uint8_t* px, int width, int height, int y, std::vector<std::uint8_t>& near) {
    const std::size_t stride = std::size_t(width) * 4;
    const std::uint8_t* rows[3] = {y > 0 ? px + (y - 1) * stride : nullptr, px + y * stride,
                                   y + 1 < height ? px + (y + 1) * stride : nullptr};
    for (int x = 0; x < width; ++x) {
        unsigned shown = 0;
        for (const std::uint8_t* r : rows) shown |= r && r[std::size_t(x) * 4 + 3] != 0;
        near[std::size_t(x) + 1] = std::uint8_t(shown);
    }
}

// The mean colour of the visible pixels around (x, y), written into that pixel's colour.
void bleedPixel(std::uint8_t* px, int width, int height, int x, int y) {
    int r = 0, g = 0, b = 0, n = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            const std::uint8_t* q = px + (std::size_t(ny) * width + nx) * 4;
            if (q[3] == 0) continue;
            r += q[0];
            g += q[1];
            b += q[2];
            ++n;
        }
    }
    if (n == 0) return;
    std::uint8_t* p = px + (std::size_t(y) * width + x) * 4;
    p[0] = std::uint8_t(r / n);
    p[1] = std::uint8_t(g / n);
    p[2] = std::uint8_t(b / n);
}

// Most pixels are either visible or far from anything visible; only the clear ones beside a visible
// neighbour take the full look around, so the pass costs little more than reading the alpha.
bool bleedPixels(int width, int height, std::uint8_t* px, std::size_t bytes) {
    if (width <= 0 || height <= 0 || bytes != std::size_t(width) * std::size_t(height) * 4) return false;
    bool opaque = true;
    std::vector<std::uint8_t> near(std::size_t(width) + 2, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = px + std::size_t(y) * width * 4;
        bool anyClear = false, rowOpaque = true;
        scanRow(row, width, &anyClear, &rowOpaque);
        opaque = opaque && rowOpaque;
        if (!anyClear) continue;
        markNearColumns(px, width, height, y, near);
        for (int x = 0; x < width; ++x) {
            if (row[std::size_t(x) * 4 + 3] != 0) continue;
            if (!(near[std::size_t(x)] | near[std::size_t(x) + 1] | near[std::size_t(x) + 2])) continue;
            bleedPixel(px, width, height, x, y);
        }
    }
    return opaque;
}

}  // namespace

bool bleedTransparentEdges(int width, int height, std::vector<std::uint8_t>& rgba) {
    return bleedPixels(width, height, rgba.data(), rgba.size());
}

bool bleedTransparentEdges(int width, int height, PixelBytes& rgba) {
    return bleedPixels(width, height, rgba.data(), rgba.size());
}

}  // namespace engine
