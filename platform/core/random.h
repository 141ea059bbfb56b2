// The engine's one seedable random source. Particles and anything else that needs chance draw from it,
// so a fixed seed makes every run, headless or not, repeat frame for frame.
#pragma once

#include <cstdint>

// Marks a function whose unsigned arithmetic wraps on purpose (random streams, hashes), so the sanitizer
// build's wrap-around check, which holds everywhere else, leaves it alone.
#if defined(__clang__)
#define ENGINE_WRAPS_ON_PURPOSE __attribute__((no_sanitize("unsigned-integer-overflow")))
#else
#define ENGINE_WRAPS_ON_PURPOSE
#endif

namespace engine {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { seed_(seed); }
    void seed(std::uint64_t s) { seed_(s); }
    ENGINE_WRAPS_ON_PURPOSE std::uint32_t next();
    // Uniform in [0, 1).
    float unit();
    // Uniform in [-1, 1), the usual form for "value +- variance".
    float signedUnit() { return unit() * 2.0f - 1.0f; }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

  private:
    void seed_(std::uint64_t s);
    std::uint64_t state_ = 0;
};

// The process-wide source (seeded by the host; the scenario runner's --seed).
Random& random();

}  // namespace engine
