// Texture memory of the salon, counted honestly: every byte the drawing backend holds for the pictures
// (renderer textures and their tinted, scaled and whole-picture copies, through DeviceTexture::bytes)
// plus what the textures still hold on the CPU (pixels not yet let go, the files' bytes kept for decoding
// again), after a session that shows everything once: every tray group paged to, every panel opened and
// paged through, drawn on the off-screen canvas (SDL's software renderer) at 768 x 1024. Against the
// bytes of the pictures' opaque bounding boxes. Target: at most 1.1 x the opaque boxes.
#include <cstdio>
#include <sstream>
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
    return t.isTrimmed() ? 0 : opaqueBoxBytes(t.width(), t.height(), toByteVector(t.pixels()));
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
        // Phase 5 is up now; the accessories of phase 4 and the colours of phase 3 are reached going back.
        // Each panel is opened by setting its tool down on the cat; an accessory panel holds the overlay
        // until its close button, a colour panel closes when the tray steps away.
        struct Panel {
            int phase;
            Node* grip;    // what the finger takes the tool by on the tray
            Node* target;  // where the tool has to be set down
            Vec2 reach;    // from the finger to the part of the tool that must touch the target
            const char* family;
            int pages;
        };
        const Vec2 hand(0, 0), brushTip(-100, 100);
        const Panel panels[] = {
            {5, s->locket_desk.get(), s->worn_locket.get(), hand, "panel_shows_lockets", 3},
            {5, s->eye_box.get(), s->eye.get(), hand, "panel_shows_eyes", 3},
            {5, s->food_tray_desk.get(), s->food_dot.get(), hand, "panel_shows_foods", 3},
            {4, s->hair_band_desk.get(), s->worn_hair_band.get(), hand, "panel_shows_hair_bands", 3},
            {4, s->belt_desk.get(), s->worn_belt.get(), hand, "panel_shows_belts", 3},
            {3, s->hair_dye_brush.get(), s->left_hair_dye_zone.get(), brushTip, "panel_shows_hair_colors", 2},
            {3, s->ear_color_brush.get(), s->left_ear_dye_zone.get(), brushTip, "panel_shows_ear_colors", 2}};
        for (const Panel& p : panels) {
            toPhase(p.phase);
            run("drag " + at(p.grip) + " " + at(p.target, p.reach) + " 10\nwait 0.4\n");
            const bool accessory = p.pages == 3;
            if (!(isOne(p.family) && onScreen(s->thum_pnl.get()))) continue;
            (accessory ? accessories_ : colours_) += isOne("overlay_open") == accessory;
            for (int page = 1; page < p.pages; ++page) run("tap 718 230\nwait 0.3\n");
            if (accessory) run("tap 665 310\nwait 0.3\n");
        }
        // The top menu's drop-down.
        run("tap " + at(bench::Game::salon()->settings_item.get()) + "\nwait 1.2\n");
    }
    std::size_t backendBytes() const { return off_.canvas()->textureBytes(); }
    int accessoriesOpened() const { return accessories_; }
    int coloursOpened() const { return colours_; }

  private:
    static std::string at(Node* node) { return bench::Game::at(node); }
    // The finger's spot that brings the given part of a held tool onto the node's centre.
    static std::string at(Node* node, Vec2 reach) {
        float x = 0, y = 0;
        std::istringstream(at(node)) >> x >> y;
        return std::to_string(x - reach.x) + " " + std::to_string(y - reach.y);
    }
    bool isOne(const char* name) const {
        const nlohmann::json v = session_.value(name);
        return v.is_number() && v.get<int>() == 1;
    }
    static bool onScreen(Node* node) { return bench::Game::onScreen(node); }
    // Steps the tray to the phase; each step slides for a second with the touches paused.
    void toPhase(int phase) {
        Level_Screen_1* s = bench::Game::salon();
        for (int i = 0; i < 5; ++i) {
            const nlohmann::json now = session_.value("phase");
            if (!now.is_number() || now.get<int>() == phase) return;
            run("tap " + at(now.get<int>() < phase ? s->next_btn.get() : s->prev_btn.get()) + "\nwait 1.1\n");
        }
    }

    salon_script::Session session_;
    OffscreenCanvas off_;
    int accessories_ = 0;
    int colours_ = 0;
};

}  // namespace

int main() {
    bench::requireAssets();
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
    std::printf("\nSalon textures: %zu (%zu drawn) after every tray group and every panel\n"
                "  (%d of 5 accessory panels and %d of 2 colour panels opened)\n",
                cache.count(), drawn, tour.accessoriesOpened(), tour.coloursOpened());
    std::printf("  %-44s %8.2f MiB\n", "drawing backend (every copy it holds)", backend / mib);
    std::printf("  %-44s %8.2f MiB\n", "CPU copies still held (pixels, file bytes)", cpu / mib);
    std::printf("  %-44s %8.2f MiB\n", "opaque bounding boxes", boxes / mib);
    std::printf("  %-44s %8.2f MiB  (%.2f x the boxes)\n", "kept (trimmed) pictures, for reference",
                kept / mib, double(kept) / double(boxes));
    std::printf("  %-44s %8.2f MiB  (%.2f x the boxes)\n", "untrimmed pictures, for reference", whole / mib,
                double(whole) / double(boxes));
    const pixel_memory::Stats chunks = pixel_memory::stats();
    std::printf("  %-44s %8.2f MiB  (%.2f MiB of pictures in %zu chunks of %.2f MiB)\n",
                "pixel memory resident, of the CPU copies", chunks.residentBytes / mib, chunks.liveBytes / mib,
                chunks.chunks, chunks.mappedBytes / mib);
    const bool ok = bench::verdict("salon texture memory (backend + CPU) / opaque bounding boxes",
                                   double(backend + cpu) / double(boxes), 1.1);
    return ok ? 0 : 1;
}
