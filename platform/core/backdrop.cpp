#include "platform/core/backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {
namespace {

// The blur: the picture is averaged down to cells of this many output pixels and drawn back up with
// bilinear filtering, which is soft enough and costs a few milliseconds at any window size.
constexpr int kCell = 24;
// The share of the picture's brightness kept.
constexpr int kDimPercent = 45;
constexpr std::uint8_t kPlain = 24;  // the grey of a backdrop without a picture

struct Grid {
    int w = 0, h = 0;
    std::vector<float> rgb;  // w * h * 3
};

// The covering picture averaged over kCell x kCell blocks of the output.
Grid averageCells(int pw, int ph, const std::vector<std::uint8_t>& rgba, int outW, int outH) {
    Grid g;
    g.w = std::max(2, (outW + kCell - 1) / kCell);
    g.h = std::max(2, (outH + kCell - 1) / kCell);
    g.rgb.assign(std::size_t(g.w) * std::size_t(g.h) * 3, 0.0f);
    // Cover: one scale, the larger, so the picture fills the surface and is cropped evenly.
    const double scale = std::max(double(outW) / pw, double(outH) / ph);
    const double offX = (pw * scale - outW) * 0.5, offY = (ph * scale - outH) * 0.5;
    constexpr int kSamples = 4;  // per cell side
    for (int cy = 0; cy < g.h; ++cy) {
        for (int cx = 0; cx < g.w; ++cx) {
            float sum[3] = {0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double ox = (cx + (sx + 0.5) / kSamples) * outW / g.w;
                    const double oy = (cy + (sy + 0.5) / kSamples) * outH / g.h;
                    const int px = std::clamp(int((ox + offX) / scale), 0, pw - 1);
                    const int py = std::clamp(int((oy + offY) / scale), 0, ph - 1);
                    const std::uint8_t* p = &rgba[(std::size_t(py) * std::size_t(pw) + std::size_t(px)) * 4];
                    for (int k = 0; k < 3; ++k) sum[k] += float(p[k]) * float(p[3]) / 255.0f;
                }
            }
            float* out = &g.rgb[(std::size_t(cy) * std::size_t(g.w) + std::size_t(cx)) * 3];
            for (int k = 0; k < 3; ++k) out[k] = sum[k] / (kSamples * kSamples) * kDimPercent / 100.0f;
        }
    }
    return g;
}

// The cells drawn back up to outW x outH with bilinear filtering.
std::vector<std::uint8_t> upscale(const Grid& g, int outW, int outH) {
    std::vector<std::uint8_t> out(std::size_t(outW) * std::size_t(outH) * 4);
    for (int y = 0; y < outH; ++y) {
        const float gy = std::clamp((y + 0.5f) * g.h / outH - 0.5f, 0.0f, float(g.h - 1));
        const int y0 = std::min(int(gy), g.h - 2);
        const float fy = gy - float(y0);
        for (int x = 0; x < outW; ++x) {
            const float gx = std::clamp((x + 0.5f) * g.w / outW - 0.5f, 0.0f, float(g.w - 1));
            const int x0 = std::min(int(gx), g.w - 2);
            const float fx = gx - float(x0);
            auto at = [&](int cx, int cy, int k) {
                return g.rgb[(std::size_t(cy) * std::size_t(g.w) + std::size_t(cx)) * 3 + std::size_t(k)];
            };
            std::uint8_t* p = &out[(std::size_t(y) * std::size_t(outW) + std::size_t(x)) * 4];
            for (int k = 0; k < 3; ++k) {
                const float top = at(x0, y0, k) * (1 - fx) + at(x0 + 1, y0, k) * fx;
                const float bottom = at(x0, y0 + 1, k) * (1 - fx) + at(x0 + 1, y0 + 1, k) * fx;
                p[k] = std::uint8_t(std::clamp(top * (1 - fy) + bottom * fy + 0.5f, 0.0f, 255.0f));
            }
            p[3] = 255;
        }
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> makeBackdrop(int pictureW, int pictureH, const std::vector<std::uint8_t>& rgba,
                                       int outW, int outH) {
    if (outW <= 0 || outH <= 0) return {};
    const bool usable = pictureW > 0 && pictureH > 0 &&
                        rgba.size() == std::size_t(pictureW) * std::size_t(pictureH) * 4;
    if (!usable) {
        std::vector<std::uint8_t> plain(std::size_t(outW) * std::size_t(outH) * 4, kPlain);
        for (std::size_t i = 3; i < plain.size(); i += 4) plain[i] = 255;
        return plain;
    }
    return upscale(averageCells(pictureW, pictureH, rgba, outW, outH), outW, outH);
}

}  // namespace engine
