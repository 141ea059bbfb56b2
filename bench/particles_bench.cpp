// Particle systems: creating one from a cached definition against the first creation from the file (which
// reads, parses and decodes an embedded picture), and one frame of update and vertex building for 1,000
// and 10,000 live particles. After the Google Benchmark table it prints the ratios we hold ourselves to:
// a cached creation costs at most 5% of the first, 10,000 particles update in 1 ms or less, and 10,000
// particles drawn through the software canvas at 768 x 1024 cost at most 1.2 x one bare
// SDL_RenderGeometry batch of the same quads (recorded from the canvas), the two measured in turn.
// The process pins itself to one core for the drawing figures.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/particles/particle_system.h"
#include "platform/sdl/screenshot.h"
#include "bench/bench_util.h"
#include "bench/sdl_replay.h"

namespace {

namespace fs = std::filesystem;
using engine::ParticleSystem;
using engine::Ptr;

constexpr float kFrame = 1.0f / 60.0f;

// Each group of three bytes is packed into 24 bits and read out as four 6-bit digits. The single
// byte 77 gives n = 0x4D0000, whose digits 19 and 16 are T and Q, and the two absent bytes become
// padding: "TQ==". Empty input gives an empty string.
std::string base64(const std::vector<std::uint8_t>& in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < in.size(); i += 3) {
        std::uint32_t n = std::uint32_t(in[i]) << 16;
        if (i + 1 < in.size()) n |= std::uint32_t(in[i + 1]) << 8;
        if (i + 2 < in.size()) n |= in[i + 2];
        out += a[(n >> 18) & 63];
        out += a[(n >> 12) & 63];
        out += i + 1 < in.size() ? a[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? a[n & 63] : '=';
    }
    return out;
}

// A 64 x 64 soft dot as the editors embed it: an uncompressed RGBA TIFF, gzipped, in base64.
std::string embeddedDot(const fs::path& dir) {
    fs::path tiffPath = dir / "dot.tiff";
    TIFF* t = TIFFOpen(tiffPath.c_str(), "w");
    const int side = 64;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    // Declares the fourth sample as alpha that has not been multiplied into the colour. That
    // matches the rows below, where the colour stays 255 however low the alpha falls.
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    std::vector<std::uint8_t> row(side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float dx = float(x - side / 2), dy = float(y - side / 2);
            // Alpha falls linearly from 1 at pixel (32, 32) to 0 at a distance of 32. At x = 48, y
            // = 32 it is 1 - 16/32 = 0.5, stored as 127. The corners lie further out than 32, so
            // without the max they would go negative, which does not convert to a byte.
            float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / (side / 2));
            row[std::size_t(x) * 4 + 0] = row[std::size_t(x) * 4 + 1] = row[std::size_t(x) * 4 + 2] = 255;
            row[std::size_t(x) * 4 + 3] = std::uint8_t(a * 255);
        }
        TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0);
    }
    // The TIFF is complete on disk only once it is closed, so this has to come before the file is
    // read back.
    TIFFClose(t);
    std::ifstream in(tiffPath, std::ios::binary);
    std::vector<std::uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);  // gzip
    // deflateBound needs the initialised stream, as the bound depends on its settings, the gzip
    // wrapper included. With room for the worst case, the single deflate call with Z_FINISH can
    // write everything in one go.
    std::vector<std::uint8_t> packed(deflateBound(&zs, uLong(raw.size())));
    zs.next_in = raw.data();
    zs.avail_in = uInt(raw.size());
    zs.next_out = packed.data();
    zs.avail_out = uInt(packed.size());
    deflate(&zs, Z_FINISH);
    // Cuts the worst-case buffer to the bytes really written; otherwise the unused tail would be
    // encoded into the definition too.
    packed.resize(zs.total_out);
    deflateEnd(&zs);
    return base64(packed);
}

// Writes one emitter as a property list. The definitions made in setUp differ only in
// maxParticles, so timings for different sizes compare like with like. An empty imageData leaves
// the textureImageData key out altogether.
void writeDefinition(const fs::path& file, int maxParticles, const std::string& imageData) {
    std::ofstream out(file);
    auto real = [&](const char* key, double v) {
        // Numbers go out with the stream's default six significant digits: 10000 is written as
        // 10000, but 1000000 would become 1e+06.
        out << "<key>" << key << "</key><real>" << v << "</real>\n";
    };
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    real("maxParticles", maxParticles);
    real("duration", -1);
    real("emitterType", 0);
    real("angle", 90);
    real("angleVariance", 60);
    real("particleLifespan", 2);
    real("particleLifespanVariance", 0.5);
    real("speed", 120);
    real("speedVariance", 40);
    real("gravityx", 0);
    real("gravityy", -80);
    real("radialAcceleration", 10);
    real("radialAccelVariance", 5);
    real("tangentialAcceleration", 20);
    real("tangentialAccelVariance", 5);
    real("sourcePositionVariancex", 20);
    real("sourcePositionVariancey", 5);
    real("startParticleSize", 24);
    real("startParticleSizeVariance", 8);
    real("finishParticleSize", 6);
    real("rotationStart", 0);
    real("rotationStartVariance", 180);
    real("rotationEnd", 360);
    // finishColorAlpha is left out of this list because it is written separately as 0, so the
    // colour ends transparent while the other channels end at 1.
    for (const char* c : {"startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha",
                          "finishColorRed", "finishColorGreen", "finishColorBlue"}) {
        real(c, 1);
    }
    real("startColorVarianceRed", 0.2);
    real("finishColorAlpha", 0);
    real("blendFuncSource", 770);
    real("blendFuncDestination", 1);
    out << "<key>textureFileName</key><string>dot.png</string>\n";
    if (!imageData.empty()) out << "<key>textureImageData</key><string>" << imageData << "</string>\n";
    out << "</dict>\n</plist>\n";
}

// Accepts whatever is drawn and rasterises nothing, so that BM_DrawFrame times only the particle
// system's own work of building vertices.
class NullCanvas : public engine::Canvas {
  public:
    void beginFrame() override {}
    void drawQuad(const engine::Texture&, const engine::Vec2[4], engine::Color4) override {}
    void drawTriangles(const engine::Texture*, const engine::Vertex* v, int n, const int*, int,
                       engine::BlendMode) override {
        // Makes the vertex pointer count as used, so the compiler cannot treat the work of
        // producing it as dead.
        benchmark::DoNotOptimize(v);
        vertices += n;
    }
    void fill(engine::Color4) override {}
    void endFrame() override {}
    engine::Rect visibleRect() const override { return engine::Rect(0, 0, 768, 1024); }
    long vertices = 0;
};

// Does its work on the first call and returns the stored path afterwards. Every benchmark reaches
// it, directly or through fullSystem, since a command-line filter may leave out those registered
// earlier. The directory must exist before embeddedDot writes its TIFF there, and the search path
// lets the definitions be created by bare file name.
fs::path setUp() {
    static fs::path dir;
    if (!dir.empty()) return dir;
    engine::log::setEcho(false);
    dir = fs::temp_directory_path() / "particles_bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string image = embeddedDot(dir);
    writeDefinition(dir / "sparkle.plist", 200, image);
    writeDefinition(dir / "p1000.plist", 1000, image);
    writeDefinition(dir / "p10000.plist", 10000, image);
    engine::resources::setSearchPaths({dir.string()});
    engine::random().seed(1);
    return dir;
}

// Both caches have to be emptied: with either left filled, part of the loading would be skipped
// and the call would no longer stand for a first creation. The emptying is itself inside the
// measured time.
void firstCreation() {
    ParticleSystem::purgeCachedDefinitions();
    engine::Director::instance().textureCache().removeAllTextures();
    benchmark::DoNotOptimize(ParticleSystem::create("sparkle.plist").get());
}

void BM_CreateFirst(benchmark::State& state) {
    setUp();
    for (auto _ : state) firstCreation();
}
BENCHMARK(BM_CreateFirst);

void BM_CreateCached(benchmark::State& state) {
    setUp();
    // An untimed creation loads the definition, so the timed ones find it cached whether or not
    // BM_CreateFirst has run.
    ParticleSystem::create("sparkle.plist");
    for (auto _ : state) benchmark::DoNotOptimize(ParticleSystem::create("sparkle.plist").get());
}
BENCHMARK(BM_CreateCached);

// A system full of live particles (two lifespans of emission).
Ptr<ParticleSystem> fullSystem(int n) {
    // Only 1000 selects the smaller definition; any other n gets the one for 10,000, so a new size
    // needs its own file in setUp and its own case here.
    setUp();
    Ptr<ParticleSystem> ps = ParticleSystem::create(n == 1000 ? "p1000.plist" : "p10000.plist");
    // 240 steps of 1/60 s make 4 s, longer than the 2 s lifespan plus its 0.5 s variance.
    for (int i = 0; i < 240; ++i) ps->update(kFrame);
    return ps;
}

void BM_UpdateFrame(benchmark::State& state) {
    Ptr<ParticleSystem> ps = fullSystem(int(state.range(0)));
    // The system was filled before the loop, so the timing covers a full system in its steady
    // state and not the build-up.
    for (auto _ : state) ps->update(kFrame);
    state.counters["live"] = ps->particleCount();
}
BENCHMARK(BM_UpdateFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DrawFrame(benchmark::State& state) {
    Ptr<ParticleSystem> ps = fullSystem(int(state.range(0)));
    NullCanvas canvas;
    // No update runs between draws, so each iteration builds vertices for the same particles.
    for (auto _ : state) ps->draw(canvas, engine::Affine::identity());
    state.counters["live"] = ps->particleCount();
}
BENCHMARK(BM_DrawFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

template <class F>
double secondsPerCall(F&& f, int calls) {
    f();  // warm
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / calls;
}

// A MISSED here is only printed; the exit code comes from drawAgainstBareBatch alone.
void printTargets() {
    setUp();
    double first = secondsPerCall(firstCreation, 50);
    ParticleSystem::create("sparkle.plist");
    double cached =
        secondsPerCall([] { benchmark::DoNotOptimize(ParticleSystem::create("sparkle.plist").get()); }, 2000);
    Ptr<ParticleSystem> ps = fullSystem(10000);
    double update = secondsPerCall([&] { ps->update(kFrame); }, 200);
    std::printf(
        "\nparticles: cached creation %.2f us, first creation %.2f us: ratio %.4f (target <= 0.05) %s\n",
        cached * 1e6, first * 1e6, cached / first, cached / first <= 0.05 ? "ok" : "MISSED");
    std::printf("particles: update of %d live particles %.3f ms per frame (target <= 1 ms) %s\n",
                ps->particleCount(), update * 1e3, update <= 1e-3 ? "ok" : "MISSED");
}

// 10,000 live particles in the middle of a 768 x 1024 software canvas: the canvas's draw (vertices built,
// mapped and handed to SDL) against a bare SDL_RenderGeometry of the batch the canvas made, in turn.
bool drawAgainstBareBatch() {
    cpu_set_t one;
    CPU_ZERO(&one);
    // sched_getcpu returns -1 on failure, and the max turns that into CPU 0. The pinning stays in
    // force afterwards, so this runs last, after the figures that are taken unpinned.
    CPU_SET(std::max(0, sched_getcpu()), &one);
    sched_setaffinity(0, sizeof one, &one);
    Ptr<ParticleSystem> ps = fullSystem(10000);
    engine::OffscreenCanvas off(768, 1024);
    engine::SdlCanvas& canvas = *off.canvas();
    // The batch's own cost, drawn as it comes, against the same batch bare (both on the one target).
    canvas.setRetaining(false);
    engine::Affine at;
    // Half of 768 and half of 1024, which puts the emitter at the centre of the canvas.
    at.tx = 384;
    at.ty = 512;
    std::vector<engine::SdlCanvas::Call> batch;
    std::vector<double> drawn, bare;
    for (int k = 0; k < 40; ++k) {
        // beginFrame is called before either clock starts, here and ahead of the replay, so its
        // cost falls in neither figure.
        canvas.beginFrame();
        batch.clear();
        canvas.recordCalls(&batch);
        const auto t0 = bench::Clock::now();
        ps->draw(canvas, at);
        // SDL may queue render commands, so the flush has to happen before the clock is read, or
        // the time could cover the queueing without the drawing.
        SDL_RenderFlush(canvas.renderer());
        drawn.push_back(bench::msSince(t0));
        // Recording stops before the replay, which reads the same batch.
        canvas.recordCalls(nullptr);
        canvas.beginFrame();
        const auto b0 = bench::Clock::now();
        bench::replay(canvas.renderer(), batch);
        bare.push_back(bench::msSince(b0));
    }
    std::printf("\nparticles: %d live particles on the software canvas at 768 x 1024, %zu SDL call(s)\n",
                ps->particleCount(), batch.size());
    std::printf("  %-40s %8.3f ms median\n", "drawn through the canvas", bench::median(drawn));
    std::printf("  %-40s %8.3f ms median\n", "one bare SDL_RenderGeometry batch", bench::median(bare));
    if (bench::median(drawn) < bench::median(bare)) {
        std::printf("  note: the canvas rasterises the batch itself (soft_raster.h); the bare SDL batch is the\n"
                    "  slower way now, kept as the yardstick\n");
    }
    // Medians keep a few disturbed rounds out of the 40 from deciding the result: 5.5 ms against 5
    // ms gives 1.1, within the limit.
    return bench::verdict("particle draw / bare geometry batch", bench::median(drawn) / bench::median(bare), 1.2);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv, so anything left is a mistake
    // and ends the run before a benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTargets();
    return drawAgainstBareBatch() ? 0 : 1;
}
