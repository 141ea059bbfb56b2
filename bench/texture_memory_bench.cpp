// Texture memory of the salon, counted honestly: every byte the drawing backend holds for the pictures
// (renderer textures and their tinted, scaled and whole-picture copies, through DeviceTexture::bytes)
// plus what the textures still hold on the CPU (pixels not yet let go, the files' bytes kept for decoding
// again), after a session that shows everything once: every tray group paged to, every panel opened and
// paged through, drawn on the off-screen canvas (SDL's software renderer) at 768 x 1024. Against the
// bytes of the pictures' opaque bounding boxes. Target: at most 1.1 x the opaque boxes.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/sdl/screenshot.h"
#include "tools/runner/script_runner.h"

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

// The opaque box of a texture's picture: decoded whole from its file, or from its pixels when it was made
// in memory.
std::size_t opaqueBoxOf(const std::string& name, const Texture& t) {
    if (std::optional<std::vector<std::uint8_t>> bytes = resources::readFile(name)) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        std::string error;
        return decodePng(bytes->data(), bytes->size(), &w, &h, &rgba, &error) ? opaqueBoxBytes(w, h, rgba) : 0;
    }
    return t.isTrimmed() ? 0 : opaqueBoxBytes(t.width(), t.height(), t.pixels());
}

// The scripted tour: the salon entered through the title's fade, then everything it can show, drawn.
class Tour {
  public:
    Tour() : off_(768, 1024) {}

    void run(const std::string& script) {
        if (session_.run(script) == salon_script::kBadScript) {
            std::fprintf(stderr, "bad script: %s\n%s", session_.lastErrors().c_str(), script.c_str());
            std::exit(2);
        }
        off_.render();
    }
    void showEverything() {
        run("screen 768 1024\nlaunch\nwait 2.5\ntap 393 160\nwait 1.5\n");
        // The cleaning (shampoo both sides, the shower, the dryer, the comb) unlocks every tool.
        run("down 130 100\nmove 275 450 130\nmove 575 450 130\nup 575 450\ntap 400 933\nwait 3.2\n"
            "down 270 75\nmove 365 475 130\nmove 665 475 130\nup 665 475\n"
            "down 440 55\nmove 365 480 130\nmove 665 480 130\nup 665 480\n");
        // The tray's five groups, one page each (the pages wrap round).
        for (int i = 0; i < 5; ++i) run("tap 729 84\nwait 1.1\n");
        Level_Screen_1* s = bench::Game::salon();
        struct Panel {
            Node* desk;
            Node* target;
            int pages;
        };
        const Panel panels[] = {{s->hair_band_desk.get(), s->worn_hair_band.get(), 3},
                                {s->belt_desk.get(), s->worn_belt.get(), 3},
                                {s->locket_desk.get(), s->worn_locket.get(), 3},
                                {s->eye_desk.get(), s->eye.get(), 3},
                                {s->food_tray_desk.get(), s->food_dot.get(), 3}};
        for (const Panel& p : panels) {
            toTray(p.desk);
            run("drag " + at(p.desk) + " " + at(p.target) + " 10\nwait 0.4\n");
            const nlohmann::json open = session_.value("overlay_open");
            opened_ += open.is_number() && open.get<int>() == 1;
            for (int page = 1; page < p.pages; ++page) run("tap 718 230\nwait 0.3\n");
            run("tap 665 310\nwait 0.3\n");
        }
        // The top menu's drop-down.
        run("tap " + at(bench::Game::salon()->settings_item.get()) + "\nwait 1.2\n");
    }
    std::size_t backendBytes() const { return off_.canvas()->textureBytes(); }
    int panelsOpened() const { return opened_; }

  private:
    static std::string at(Node* node) { return bench::Game::at(node); }
    static bool onScreen(Node* node) { return bench::Game::onScreen(node); }
    void toTray(Node* desk) {
        for (int i = 0; i < 12 && !onScreen(desk); ++i) run("tap 729 84\nwait 1.1\n");
    }

    salon_script::Session session_;
    OffscreenCanvas off_;
    int opened_ = 0;
};

}  // namespace

int main() {
    log::setEcho(false);
    Tour tour;
    tour.showEverything();
    if (!bench::Game::salon()) {
        std::printf("the salon did not start\n");
        return 2;
    }
    TextureCache& cache = Director::instance().textureCache();
    std::size_t cpu = 0, kept = 0, whole = 0, boxes = 0, drawn = 0;
    for (const std::string& name : cache.names()) {
        Ptr<Texture> t = cache.find(name);
        cpu += t->heldBytes();
        drawn += t->deviceBytes() > 0;
        boxes += opaqueBoxOf(name, *t);
        kept += std::size_t(t->storedBox().width) * std::size_t(t->storedBox().height) * 4;
        whole += std::size_t(t->width()) * std::size_t(t->height()) * 4;
    }
    const std::size_t backend = tour.backendBytes();
    const double mib = 1048576.0;
    std::printf("\nSalon textures: %zu (%zu drawn) after every tray group and every panel (%d of 5 opened)\n",
                cache.count(), drawn, tour.panelsOpened());
    std::printf("  %-44s %8.2f MiB\n", "drawing backend (every copy it holds)", backend / mib);
    std::printf("  %-44s %8.2f MiB\n", "CPU copies still held (pixels, file bytes)", cpu / mib);
    std::printf("  %-44s %8.2f MiB\n", "opaque bounding boxes", boxes / mib);
    std::printf("  %-44s %8.2f MiB  (%.2f x the boxes)\n", "kept (trimmed) pictures, for reference",
                kept / mib, double(kept) / double(boxes));
    std::printf("  %-44s %8.2f MiB  (%.2f x the boxes)\n", "untrimmed pictures, for reference", whole / mib,
                double(whole) / double(boxes));
    const bool ok = bench::verdict("salon texture memory (backend + CPU) / opaque bounding boxes",
                                   double(backend + cpu) / double(boxes), 1.1);
    return ok ? 0 : 1;
}
