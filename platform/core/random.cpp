#include "platform/core/random.h"

namespace engine {

void Random::seed_(std::uint64_t s) {
    state_ = s;
}

// splitmix64: tiny, fast, and every seed (0 included) gives a full-quality stream.
ENGINE_WRAPS_ON_PURPOSE std::uint32_t Random::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return std::uint32_t(z >> 32);
}

float Random::unit() {
    return float(next() >> 8) * (1.0f / 16777216.0f);
}

Random& random() {
    static Random r;
    return r;
}

}  // namespace engine
