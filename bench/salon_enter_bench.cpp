// Entering the salon: building Level_Screen_1 from an empty texture cache, every picture loaded, against
// the plain sequential decode of the same files on one thread by each PNG decoder Debian packages
// (libspng, libpng, stb_image); the fastest of them is the yardstick. The entry decodes on as many threads
// as the process may use, so the target depends on them: at most 0.6 x on 2 CPUs, at most 0.3 x on 8 or
// more (run it under `taskset -c 0,1` and `taskset -c 0-7`).
#include <sched.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <spng.h>
#include <stb/stb_image.h>
#ifdef BENCH_HAVE_LIBPNG
#include <png.h>
#endif

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "platform/sdl/screenshot.h"

namespace {

using namespace engine;

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size > 0) {
        bytes.resize(std::size_t(size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    }
    std::fclose(f);
    return bytes;
}

// libspng as its documentation shows it: a context per file, decoded to RGBA8 in one call.
std::size_t decodeSpng(const std::string& path) {
    std::vector<std::uint8_t> bytes = readAll(path);
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    std::size_t size = 0;
    std::size_t got = 0;
    if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        std::vector<std::uint8_t> out(size);
        if (spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0) got = size;
    }
    spng_ctx_free(ctx);
    return got;
}

#ifdef BENCH_HAVE_LIBPNG
// libpng's simplified API, which is how most programs decode a whole picture with it.
std::size_t decodeLibpng(const std::string& path) {
    std::vector<std::uint8_t> bytes = readAll(path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::size_t got = 0;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        image.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(image));
        if (png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) got = out.size();
    }
    png_image_free(&image);
    return got;
}
#endif

// stb_image from memory, as its header shows it.
std::size_t decodeStb(const std::string& path) {
    std::vector<std::uint8_t> bytes = readAll(path);
    int w = 0, h = 0, channels = 0;
    stbi_uc* out = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!out) return 0;
    stbi_image_free(out);
    return std::size_t(w) * std::size_t(h) * 4;
}

int allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
}

// The sequential decode frees each picture before the next, so its memory is reused from one to the next
// - but only if the allocator keeps it: under the game's setting (a low, fixed mmap threshold, see
// texture_cache.cpp) a large block goes straight back to the system, and the decoders' pictures only came
// from reused memory when some earlier entry had left enough free in the heap. So while they run the
// allocator keeps what is freed, whatever ran before; after them the game's setting is restored and the
// heap trimmed, so the entry starts as it would in the game.
void keepFreedMemory(bool keep) {
#ifdef __GLIBC__
    constexpr int kGameMmapThreshold = 256 * 1024, kDefaultTrimThreshold = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, keep ? 64 << 20 : kGameMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, keep ? 256 << 20 : kDefaultTrimThreshold);
    if (!keep) malloc_trim(0);
#else
    (void)keep;
#endif
}

struct Decoder {
    const char* name;
    std::size_t (*decode)(const std::string&);
    std::vector<double> ms;
};

}  // namespace

int main(int argc, char** argv) {
    int reps = 9;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: salon_enter_bench [--reps N]\n"
                        "  Builds the salon from an empty texture cache N times (default 9) beside the\n"
                        "  sequential decode of the same files by libspng, libpng and stb_image, and prints\n"
                        "  the medians. Run it under taskset -c 0,1 and taskset -c 0-7.\n");
            return 0;
        } else {
            std::fprintf(stderr, "salon_enter_bench: unknown option %s (try --help)\n", argv[i]);
            return 2;
        }
    }
    bench::Game game;
    TextureCache& cache = Director::instance().textureCache();

    // One salon first, so the files are in the page cache for both sides and we know which they are.
    Ptr<Scene> scene = Level_Screen_1::createScene();
    std::vector<std::string> files;
    for (const std::string& name : cache.names()) {
        if (std::optional<std::string> path = resources::fullPath(name)) files.push_back(*path);
    }
    scene = nullptr;
    cache.removeAllTextures();

    std::vector<Decoder> decoders = {{"libspng", &decodeSpng, {}}, {"stb_image", &decodeStb, {}}};
#ifdef BENCH_HAVE_LIBPNG
    decoders.push_back({"libpng", &decodeLibpng, {}});
#endif

    // The game's own setting (worker threads as the machine allows), one worker beside the main thread,
    // and no worker at all.
    struct Variant {
        const char* name;
        int threads;
        std::vector<double> ms;
    };
    std::vector<Variant> variants = {{"building Level_Screen_1 (empty cache)", -1, {}},
                                     {"  ... on one worker thread", 1, {}},
                                     {"  ... on the main thread alone", 0, {}}};
    auto build = [&](Variant& v) {
        cache.setLoaderThreads(v.threads);
        const auto start = bench::Clock::now();
        scene = Level_Screen_1::createScene();
        v.ms.push_back(bench::msSince(start));
        scene = nullptr;
        cache.removeAllTextures();
    };
    std::vector<double> firstFrame, nextFrame, preparedFrame;
    for (int r = 0; r < reps; ++r) {
        keepFreedMemory(true);
        for (Decoder& d : decoders) {
            const auto start = bench::Clock::now();
            std::size_t bytes = 0;
            for (const std::string& f : files) bytes += d.decode(f);
            d.ms.push_back(bench::msSince(start));
            if (bytes == 0) std::printf("%s decoded nothing\n", d.name);
        }
        keepFreedMemory(false);
        for (Variant& v : variants) build(v);
        // For information: the first frame of a fresh salon, when the software renderer uploads every
        // picture it shows.
        {
            scene = Level_Screen_1::createScene();
            engine::Director::instance().replaceScene(scene);
            game.driver().frames(1);
            OffscreenCanvas off(768, 1024);
            const auto start = bench::Clock::now();
            off.render();
            firstFrame.push_back(bench::msSince(start));
            const auto again = bench::Clock::now();
            off.render();
            nextFrame.push_back(bench::msSince(again));
            scene = nullptr;
            engine::Director::instance().replaceScene(Scene::create());
            game.driver().frames(2);
            cache.removeAllTextures();
        }
        // The same with the canvas attached while the salon is built, as in a window: the workers prepare
        // the uploads, and have had the time a fade gives them before the first draw.
        {
            OffscreenCanvas off(768, 1024);
            cache.setLoaderThreads(-1);
            engine::Director::instance().setCanvas(off.canvas());
            scene = Level_Screen_1::createScene();
            engine::Director::instance().setCanvas(nullptr);
            engine::Director::instance().replaceScene(scene);
            game.driver().frames(1);
            for (int i = 0; i < 5000 && cache.picturesStillDecoding() > 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto start = bench::Clock::now();
            off.render();
            preparedFrame.push_back(bench::msSince(start));
            scene = nullptr;
            engine::Director::instance().replaceScene(Scene::create());
            game.driver().frames(2);
            cache.removeAllTextures();
        }
    }
    cache.setLoaderThreads(-1);

    const int cpus = allowedCpus();
    std::printf("\nEntering the salon: %zu picture files, %d repetitions, %d CPUs allowed, medians\n",
                files.size(), reps, cpus);
    double fastest = 1e30;
    const char* fastestName = "";
    for (const Decoder& d : decoders) {
        const double m = bench::median(d.ms);
        std::printf("  %-40s %8.2f ms\n", (std::string(d.name) + " decode, one thread").c_str(), m);
        if (m < fastest) {
            fastest = m;
            fastestName = d.name;
        }
    }
    for (const Variant& v : variants) {
        if (v.ms.empty()) continue;
        std::printf("  %-40s %8.2f ms  (%.3f x)\n", v.name, bench::median(v.ms),
                    bench::median(v.ms) / fastest);
    }
    std::printf("  %-40s %8.2f ms  (the next one %.2f ms)\n", "first frame drawn, uploads included",
                bench::median(firstFrame), bench::median(nextFrame));
    std::printf("  %-40s %8.2f ms\n", "  ... uploads prepared while it was built",
                bench::median(preparedFrame));
    const double e = bench::median(variants[0].ms);
    const std::string what = std::string("salon entry / ") + fastestName + " sequential decode";
    // Between 2 and 8 CPUs the target falls in proportion; below 2 the entry cannot beat one decoder by
    // much, so only the 2-CPU target is printed.
    const double target = cpus >= 8 ? 0.3 : cpus <= 2 ? 0.6 : 0.6 - 0.3 * double(cpus - 2) / 6.0;
    const std::string cpuNote = "  (" + std::to_string(cpus) + " CPUs)";
    const bool ok = bench::verdict(what.c_str(), e / fastest, target, cpuNote.c_str());
    return ok ? 0 : 1;
}
