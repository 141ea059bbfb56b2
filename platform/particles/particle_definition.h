// ParticleDefinition: one particle effect as a particle editor exports it - an XML property list
// (<plist><dict> of <key> and value pairs). Definitions are immutable once loaded and shared by every
// system made from the same file, together with the texture they name or embed.
//
// Loading is lenient because real exports are: <real> where <integer> is expected, empty values,
// numbers written as <string>. Whatever is missing, unreadable or would break the emitter (no lifespan,
// no particles, absurd counts) is replaced or clamped and reported in one log line per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/canvas.h"
#include "platform/core/object.h"
#include "platform/core/texture.h"
#include "platform/core/types.h"

namespace engine {

struct ParticleColor {
    float r = 0, g = 0, b = 0, a = 0;  // 0..1
};

struct ParticleDefinition {
    enum class Mode { kGravity = 0, kRadius = 1 };

    // Upper bound on maxParticles; beyond it an export is taken to be a mistake.
    static constexpr int kMaxParticlesCap = 20000;
    // Shortest mean lifespan accepted; zero would make the emission rate infinite.
    static constexpr float kMinLifespan = 0.01f;

    std::string file;
    // False when the file was missing or malformed: such a definition gives an empty system.
    bool valid = false;

    int maxParticles = 0;
    float duration = 0;  // seconds; -1 emits forever
    Mode mode = Mode::kGravity;
    float emissionRate = 0;  // particles per second, after the maxParticles / lifespan default

    float angle = 0, angleVariance = 0;  // degrees, counter-clockwise from +x
    float lifespan = 1, lifespanVariance = 0;

    // Gravity mode.
    Vec2 gravity;
    float speed = 0, speedVariance = 0;
    float radialAcceleration = 0, radialAccelerationVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
    bool rotationIsDir = false;

    // Radius mode: particles start at maxRadius and end at minRadius, turning rotatePerSecond.
    float maxRadius = 0, maxRadiusVariance = 0;
    float minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;  // degrees

    Vec2 sourcePosition;  // where the editor placed the emitter; the node's position is used instead
    Vec2 sourcePositionVariance;

    float startSize = 0, startSizeVariance = 0;
    float finishSize = -1, finishSizeVariance = 0;       // -1: same as the start size
    float rotationStart = 0, rotationStartVariance = 0;  // degrees, clockwise
    float rotationEnd = 0, rotationEndVariance = 0;

    ParticleColor startColor{1, 1, 1, 1}, startColorVariance;
    ParticleColor finishColor{1, 1, 1, 0}, finishColorVariance;

    int blendFuncSource = 770;       // GL_SRC_ALPHA
    int blendFuncDestination = 771;  // GL_ONE_MINUS_SRC_ALPHA
    BlendMode blend() const { return blendFuncDestination == 1 ? BlendMode::kAdditive : BlendMode::kAlpha; }

    std::string textureFileName;
    bool hasEmbeddedImage = false;  // a non-empty textureImageData was present
    // Null when neither the embedded image nor the named file gave a picture: plain coloured quads.
    Ptr<Texture> texture;

    // Six indices per particle (two triangles of four corners), shared by every system of this file.
    std::vector<int> indices;
};

// The definition for a file of the resource search path: from the cache, or read, parsed and cached.
// Never null; a missing or malformed file gives an invalid (empty) definition, logged once.
std::shared_ptr<const ParticleDefinition> loadParticleDefinition(const std::string& file);

// Parses property-list text. `file` names it in log lines and is the base for the texture lookup and
// the texture-cache key of an embedded image. Does not touch the definition cache.
std::shared_ptr<ParticleDefinition> parseParticleDefinition(const std::string& file, const char* text,
                                                            std::size_t size);

// Forgets every cached definition (the texture cache's purge does this too).
void purgeParticleDefinitions();
std::size_t cachedParticleDefinitionCount();

// The pieces of an embedded image, exposed for tests: base64 (whitespace ignored), zlib or gzip
// inflation, and TIFF or PNG decoding into straight-alpha RGBA8. Each returns false with a reason.
bool decodeBase64(const std::string& text, std::vector<std::uint8_t>* out, std::string* error);
bool inflateAuto(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* out,
                 std::string* error);
bool decodeTiff(const std::uint8_t* data, std::size_t size, int* width, int* height,
                std::vector<std::uint8_t>* rgba, std::string* error);

}  // namespace engine
