// Texture memory of the salon: the bytes its textures keep (transparent borders trimmed at load) against
// the bytes of their pictures' opaque bounding boxes, with the untrimmed total beside them.
// Target: at most 1.1 x the opaque boxes.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"

namespace {

using namespace engine;

// The tight box of the pixels that are not fully transparent, in bytes (0 for a clear picture).
std::size_t opaqueBoxBytes(int w, int h, const std::vector<std::uint8_t>& rgba) {
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (rgba[(std::size_t(y) * w + x) * 4 + 3] == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    return x1 < 0 ? 0 : std::size_t(x1 - x0 + 1) * std::size_t(y1 - y0 + 1) * 4;
}

}  // namespace

int main() {
    bench::Game game;
    Level_Screen_1* salon = game.enterSalon(2);
    if (!salon) {
        std::printf("the salon did not start\n");
        return 2;
    }
    TextureCache& cache = Director::instance().textureCache();
    std::size_t kept = 0, whole = 0, boxes = 0, trimmedCount = 0;
    struct Row {
        std::string name;
        std::size_t kept, whole, box;
    };
    std::vector<Row> rows;
    for (const std::string& name : cache.names()) {
        Ptr<Texture> t = cache.find(name);
        std::size_t box = 0;
        if (std::optional<std::vector<std::uint8_t>> bytes = resources::readFile(name)) {
            int w = 0, h = 0;
            std::vector<std::uint8_t> rgba;
            std::string error;
            if (decodePng(bytes->data(), bytes->size(), &w, &h, &rgba, &error))
                box = opaqueBoxBytes(w, h, rgba);
        } else if (!t->isTrimmed()) {
            box = opaqueBoxBytes(t->width(), t->height(), t->pixels());  // made in memory
        }
        const std::size_t k = t->pixels().size(), wh = std::size_t(t->width()) * t->height() * 4;
        kept += k;
        whole += wh;
        boxes += box;
        trimmedCount += t->isTrimmed();
        rows.push_back({name, k, wh, box});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.kept > b.kept; });
    std::printf("\nSalon textures: %zu (%zu trimmed at load)\n", rows.size(), trimmedCount);
    std::printf("  largest kept:\n");
    for (std::size_t i = 0; i < rows.size() && i < 8; ++i) {
        std::printf("    %-34s kept %8.1f KiB  whole %8.1f KiB  opaque box %8.1f KiB\n", rows[i].name.c_str(),
                    rows[i].kept / 1024.0, rows[i].whole / 1024.0, rows[i].box / 1024.0);
    }
    std::printf("  %-40s %8.2f MiB\n", "kept (trimmed) pixels", kept / 1048576.0);
    std::printf("  %-40s %8.2f MiB\n", "opaque bounding boxes", boxes / 1048576.0);
    std::printf("  %-40s %8.2f MiB  (%.2f x the boxes)\n", "untrimmed pictures", whole / 1048576.0,
                double(whole) / double(boxes));
    const bool ok =
        bench::verdict("salon texture bytes / opaque bounding boxes", double(kept) / double(boxes), 1.1);
    return ok ? 0 : 1;
}
