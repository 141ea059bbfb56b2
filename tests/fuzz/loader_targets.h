// What each fuzz target does with one input, shared by the libFuzzer executables (clang build) and the
// corpus replay in the reliability tests (normal build), so every input the fuzzers keep is also run on
// every CI build.
//
//   particle_plist   the bytes as a particle definition file: parsed, then a system made from the file
//                    and stepped, so clamped or odd values also reach the emitter
//   embedded_image   the bytes as the picture embedded in a definition: compressed (zlib or gzip by the
//                    first byte), base64-encoded and put into a small definition, so TIFF and PNG decoding
//                    are fuzzed behind the inflate and base64 layers they sit behind in real files
//   png              the bytes as a PNG file for the texture loader, whole and trimmed, held to libspng's
//                    reading of the same bytes wherever libspng reads them too
#pragma once

#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/texture.h"
#include "platform/core/texture_decode.h"
#include "platform/particles/particle_definition.h"
#include "platform/particles/particle_system.h"
#include "tests/fuzz/spng_reference.h"

namespace loader_fuzz {

inline void quietEngine() {
    static bool done = [] {
        engine::log::setEcho(false);
        return true;
    }();
    (void)done;
}

// Forgets what the last input left: cached textures, definitions and log lines, so memory stays flat
// over millions of inputs.
inline void forget() {
    engine::Director::instance().textureCache().removeAllTextures();
    engine::purgeParticleDefinitions();
    engine::log::clear();
}

// A private resource directory for inputs that must be files.
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("salon-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline bool writeFile(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The parsed definition as a system, stepped for a second of game time.
inline void runSystem(const std::string& file) {
    engine::Ptr<engine::ParticleSystem> system = engine::ParticleSystem::create(file);
    if (!system) return;
    system->setPosition(100, 100);
    for (int i = 0; i < 12; ++i) system->update(0.1f);
    volatile std::size_t n = system->particlePositions().size();
    (void)n;
}

inline int particlePlist(const std::uint8_t* data, std::size_t size) {
    quietEngine();
    forget();
    engine::parseParticleDefinition("fuzz.plist", reinterpret_cast<const char*>(data), size);
    engine::resources::setSearchPaths({scratchDir().string()});
    if (writeFile(scratchDir() / "fuzz.plist", data, size)) runSystem("fuzz.plist");
    forget();
    return 0;
}

inline std::string base64(const std::vector<std::uint8_t>& in) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += kDigits[(v >> s) & 63];
    }
    if (i + 1 == in.size()) {
        std::uint32_t v = std::uint32_t(in[i]) << 16;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// zlib (windowBits 15) or gzip (15 + 16) stream of the bytes.
inline std::vector<std::uint8_t> compress(const std::uint8_t* data, std::size_t size, bool gzip) {
    z_stream z{};
    std::vector<std::uint8_t> out;
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
    out.resize(deflateBound(&z, uLong(size)) + 32);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

inline std::string embeddedDefinition(const std::string& imageData) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><integer>20</integer>
<key>duration</key><real>-1</real>
<key>particleLifespan</key><real>0.5</real>
<key>startParticleSize</key><real>8</real>
<key>speed</key><real>40</real>
<key>angleVariance</key><real>180</real>
<key>textureFileName</key><string>fuzz_embedded_missing.png</string>
<key>textureImageData</key><string>)" +
           imageData + R"(</string>
</dict></plist>
)";
}

inline int embeddedImage(const std::uint8_t* data, std::size_t size) {
    quietEngine();
    forget();
    const bool gzip = size > 0 && (data[0] & 1);
    std::string text = embeddedDefinition(base64(compress(data, size, gzip)));
    engine::parseParticleDefinition("fuzz_embedded.plist", text.data(), text.size());
    forget();
    return 0;
}

inline int png(const std::uint8_t* data, std::size_t size) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    const bool whole = engine::decodePng(data, size, &w, &h, &rgba, &error);
    if (whole) {
        // A decoded picture is exactly what it claims to be.
        if (w <= 0 || h <= 0 || rgba.size() != std::size_t(w) * std::size_t(h) * 4) __builtin_trap();
        // The faster decoder is only handed files it reads as libspng does: where libspng reads the file
        // too, the pixels are the same.
        int sw = 0, sh = 0;
        std::vector<std::uint8_t> reference;
        if (spngPixels(data, size, &sw, &sh, &reference) && (sw != w || sh != h || reference != rgba))
            __builtin_trap();
    }
    engine::DecodedPicture trimmed;
    engine::decodePicture(data, size, true, &trimmed);
    if (trimmed.decoded && whole) {
        // Trimmed, the same picture's kept box and nothing else.
        const engine::PixelBox box = engine::keptBox(w, h, rgba);
        if (trimmed.w != w || trimmed.h != h || !(trimmed.box == box) ||
            trimmed.rgba != engine::cropPixels(w, rgba, box))
            __builtin_trap();
    }
    return 0;
}

}  // namespace loader_fuzz
