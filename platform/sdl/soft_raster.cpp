#include "platform/sdl/soft_raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the compiler can build code for CPUs newer than the baseline, the widest loops are built twice and
// the CPU picks one when it runs.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SOFT_RASTER_AVX2 1
#include <immintrin.h>
#endif

namespace engine::soft {

namespace {

// A step of a batch that draws reaches no further than kMaxCoordinate (pixels), and pictures are no
// larger than kMaxSide: within them no product below overflows; beyond, the batch is left to SDL. A
// step that draws nothing may lie anywhere within kFarCoordinate (a particle left behind where its
// system was parked off the screen): SDL, too, only turns its corners into whole pixels and finds its
// box outside the clip.
constexpr float kMaxCoordinate = 4096.0f;
constexpr float kFarCoordinate = float(1 << 24);
constexpr int kMaxSide = 8192;

// Triangle corners are whole pixels doubled: SDL truncates a position and keeps one more bit for the
// pixel centres it samples at.
struct Point {
    int x = 0, y = 0;
};

struct Corner {
    Point d;  // target, doubled
    Point s;  // texel
    SDL_Color c;
};

int cross(Point a, Point b, int cx, int cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// The top-left rule: pixel centres on a top or left edge belong to the triangle, on the others not.
bool topLeft(Point a, Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return SDL_Rect{0, 0, 0, 0};
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// A corner's place as SDL takes it: its position truncated to whole pixels, doubled.
Point doubled(const SDL_Vertex& p) {
    return Point{int(p.position.x) * 2, int(p.position.y) * 2};
}

// The whole pixels of the box of three doubled corners, within clip.
SDL_Rect boxWithin(Point d0, Point d1, Point d2, const SDL_Rect& clip) {
    const int minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
    const int minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
    return intersect(SDL_Rect{minX >> 1, minY >> 1, (maxX - minX) >> 1, (maxY - minY) >> 1}, clip);
}

long long floorDiv(long long n, long long d) {  // d > 0
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

bool sameColour(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A colour that modulates nothing: 255 in every channel.
bool keepsAll(const SDL_Color& c) {
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

// Whether triangle k0 k1 k2 and the one before (prev) make an upright rectangle of one colour, decided
// as SDL decides it before it draws such a pair as a copy.
bool formsRectangle(const SDL_Vertex* v, const int prev[3], int k0, int k1, int k2, int* topLeft, int* bottomRight) {
    int shared = 0;
    for (int j = 0; j < 3; ++j) shared += prev[j] == k0 || prev[j] == k1 || prev[j] == k2;
    if (shared != 2) return false;
    const float x0 = v[k0].position.x, y0 = v[k0].position.y, x1 = v[k1].position.x, y1 = v[k1].position.y,
                x2 = v[k2].position.x, y2 = v[k2].position.y;
    int a = 0, b = 0;
    if (x0 <= x1 && y0 <= y1) {
        a = x0 <= x2 && y0 <= y2 ? k0 : k2;
    } else {
        a = x1 <= x2 && y1 <= y2 ? k1 : k2;
    }
    if (x0 >= x1 && y0 >= y1) {
        b = x0 >= x2 && y0 >= y2 ? k0 : k2;
    } else {
        b = x1 >= x2 && y1 >= y2 ? k1 : k2;
    }
    const int c = k0 != a && k0 != b ? k0 : k1 != a && k1 != b ? k1 : k2;
    const int c2 = prev[0] != a && prev[0] != b ? prev[0] : prev[1] != a && prev[1] != b ? prev[1] : prev[2];
    const SDL_FPoint pa = v[a].position, pb = v[b].position;
    auto rightAngled = [&](int k) {
        const SDL_FPoint pc = v[k].position;
        return (pa.x == pc.x && pb.y == pc.y) || (pa.y == pc.y && pb.x == pc.x);
    };
    if (!rightAngled(c) || !rightAngled(c2)) return false;
    *topLeft = a;
    *bottomRight = b;
    return sameColour(v[a].color, v[b].color) && sameColour(v[a].color, v[c].color) &&
           sameColour(v[a].color, v[c2].color);
}

// What SDL makes of an upright quad: a copy of the picture's `src` to the whole pixels `dst`, modulated
// by the quad's colour. `shown` false: SDL drops it (its rectangle misses the output).
struct RectCopy {
    SDL_Rect src{}, dst{};
    SDL_Color colour{};
    bool shown = true;
};

// The texels SDL copies for the upright quad from a (top left) to b (bottom right) of a pictureW x
// pictureH picture (of no size: it draws nothing).
SDL_Rect sourceOf(int pictureW, int pictureH, const SDL_Vertex& a, const SDL_Vertex& b) {
    const float tw = float(pictureW), th = float(pictureH);
    SDL_Rect s;
    s.x = int(a.tex_coord.x * tw);
    s.y = int(a.tex_coord.y * th);
    s.w = int(b.tex_coord.x * tw - float(s.x));
    s.h = int(b.tex_coord.y * th - float(s.y));
    return s;
}

// The copy SDL makes of the quad from a (top left) to b (bottom right); false for the cases it draws in
// other ways (mirrored, a plain fill, a scaled copy cut by the clip) or that we do not follow.
bool rectCopyOf(const Pixels& picture, const Pixels& target, const SDL_Rect& clip, const SDL_Vertex& a,
                const SDL_Vertex& b, SDL_Color colour, RectCopy* out) {
    const SDL_Rect s = sourceOf(picture.w, picture.h, a, b);
    if (s.w <= 0 || s.h <= 0) return false;
    const float dx = a.position.x, dy = a.position.y, dw = b.position.x - dx, dh = b.position.y - dy;
    *out = RectCopy{s, SDL_Rect{int(dx), int(dy), int(dw), int(dh)}, colour, true};
    if (!(dw > 0.0f && dh > 0.0f && dx < float(target.w) && dx + dw > 0.0f && dy < float(target.h) && dy + dh > 0.0f)) {
        out->shown = false;
        return true;
    }
    const SDL_Rect& d = out->dst;
    if (d.w <= 0 || d.h <= 0 || d.w > kMaxSide || d.h > kMaxSide) return false;
    if (d.w == s.w && d.h == s.h) return true;
    // Scaled inside the target, SDL cuts the copy to the clip in fractions of a texel: only uncut here,
    // or missed by the clip (SDL draws none of it).
    const bool insideTarget = d.x >= 0 && d.y >= 0 && d.x + d.w <= target.w && d.y + d.h <= target.h;
    const SDL_Rect cut = intersect(d, clip);
    if (cut.w <= 0 || cut.h <= 0) {
        out->shown = false;
        return true;
    }
    return !insideTarget || (cut.x == d.x && cut.y == d.y && cut.w == d.w && cut.h == d.h);
}

bool nearby(const SDL_Vertex& p) {
    return std::abs(p.position.x) < kMaxCoordinate && std::abs(p.position.y) < kMaxCoordinate;
}

// Whether SDL draws nothing of the triangle: the box of its corners, in whole pixels as SDL finds it,
// misses the clip (or is empty).
bool missesClip(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_Rect& clip) {
    const SDL_Rect box = boxWithin(doubled(a), doubled(b), doubled(c), clip);
    return box.w <= 0 || box.h <= 0;
}

// Whether SDL's walk over the triangle's texels stays inside the picture and its int arithmetic does not
// overflow (SDL samples wildly there; such a batch is left to it).
bool samplesInside(const Pixels& picture, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    const SDL_Vertex* k[3] = {&a, &b, &c};
    int s[3], t[3];
    Point d[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = int(k[i]->tex_coord.x * float(picture.w));
        t[i] = int(k[i]->tex_coord.y * float(picture.h));
        d[i] = doubled(*k[i]);
    }
    // A texel coordinate at the picture's edge is pulled in only when the three differ.
    if ((s[0] == s[1] && s[1] == s[2] && s[0] >= picture.w) || (t[0] == t[1] && t[1] == t[2] && t[0] >= picture.h))
        return false;
    const long long area = std::abs((long long)cross(d[0], d[1], d[2].x, d[2].y));
    return area * std::max(picture.w, picture.h) <= 0x7fffffffLL;
}

// Walks a batch's triangles as SDL does: pairs that make an upright rectangle of one colour go to
// rect(a, b, colourIndex) (a its top left, b its bottom right corner), the others one at a time to
// triangle(k, first); each returns false to stop the walk (and then so does this).
template <class Rect, class Triangle>
bool pairUp(const SDL_Vertex* v, const int* indices, int indexCount, Rect rect, Triangle triangle) {
    int prev[3] = {-1, -1, -1}, prevFirst = 0;
    for (int i = 0; i < indexCount; i += 3) {
        const int k0 = indices[i], k1 = indices[i + 1], k2 = indices[i + 2];
        int a = 0, b = 0;
        if (prev[0] != -1 && formsRectangle(v, prev, k0, k1, k2, &a, &b)) {
            if (!rect(a, b, k0)) return false;
            prev[0] = -1;
            continue;
        }
        if (prev[0] != -1 && !triangle(prev, prevFirst)) return false;
        prev[0] = k0, prev[1] = k1, prev[2] = k2;
        prevFirst = i;
    }
    return prev[0] == -1 || triangle(prev, prevFirst);
}

// What SDL checks of a batch's numbers before it draws any of it (it draws nothing when one fails).
bool readable(const SDL_Vertex* v, int vertexCount, const int* indices, int indexCount) {
    if (!indices || indexCount <= 0 || indexCount % 3 != 0 || vertexCount < 3) return false;
    for (int i = 0; i < vertexCount; ++i) {
        const SDL_Vertex& p = v[i];
        if (!(p.tex_coord.x >= 0.0f && p.tex_coord.y >= 0.0f && p.tex_coord.x <= 1.0f && p.tex_coord.y <= 1.0f))
            return false;
        if (!(std::abs(p.position.x) < kFarCoordinate && std::abs(p.position.y) < kFarCoordinate)) return false;
    }
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) return false;
    }
    return true;
}

// One step of a batch as SDL takes it: a triangle (its first index) or an upright quad drawn as a copy.
struct Step {
    int first = 0;
    bool copy = false;
    RectCopy rect;
};

// What SDL checks before it draws a batch (it draws nothing when a check fails), and the steps it makes
// of it, pairing triangles as it does; false when it has a step we do not draw as SDL does.
bool planBatch(const Pixels& picture, const Pixels& target, const SDL_Rect& clip, const SDL_Vertex* v,
               int vertexCount, const int* indices, int indexCount, std::vector<Step>* steps) {
    if (!readable(v, vertexCount, indices, indexCount)) return false;
    if (picture.w <= 0 || picture.h <= 0 || picture.w > kMaxSide || picture.h > kMaxSide) return false;
    if (target.w > kMaxSide || target.h > kMaxSide) return false;
    steps->clear();
    // A triangle SDL draws nothing of is no step; one it draws must be near and sampled inside.
    auto addTriangle = [&](const int k[3], int first) {
        if (missesClip(v[k[0]], v[k[1]], v[k[2]], clip)) return true;
        if (!nearby(v[k[0]]) || !nearby(v[k[1]]) || !nearby(v[k[2]])) return false;
        if (!samplesInside(picture, v[k[0]], v[k[1]], v[k[2]])) return false;
        steps->push_back(Step{first, false, {}});
        return true;
    };
    auto addCopy = [&](int a, int b, int colour) {
        Step step;
        step.copy = true;
        if (!rectCopyOf(picture, target, clip, v[a], v[b], v[colour].color, &step.rect)) return false;
        if (step.rect.shown && !(nearby(v[a]) && nearby(v[b]))) return false;
        steps->push_back(step);
        return true;
    };
    return pairUp(v, indices, indexCount, addCopy, addTriangle);
}

// One texel blended onto one target pixel, with SDL's arithmetic for a modulated triangle.
struct Blender {
    bool modColour = false, modAlpha = false, add = false;

    void operator()(const std::uint8_t* s, std::uint8_t* d, unsigned mr, unsigned mg, unsigned mb,
                    unsigned ma) const {
        unsigned r = s[0], g = s[1], b = s[2], a = s[3];
        if (modColour) {
            r = r * mr / 255;
            g = g * mg / 255;
            b = b * mb / 255;
        }
        if (modAlpha) a = a * ma / 255;
        // SDL weights the colour only below 255, where weighting by 255 changes nothing anyway.
        r = r * a / 255;
        g = g * a / 255;
        b = b * a / 255;
        if (add) {
            d[0] = std::uint8_t(std::min(255u, r + d[0]));
            d[1] = std::uint8_t(std::min(255u, g + d[1]));
            d[2] = std::uint8_t(std::min(255u, b + d[2]));
        } else {
            const unsigned k = 255 - a;
            d[0] = std::uint8_t(r + k * d[0] / 255);
            d[1] = std::uint8_t(g + k * d[1] / 255);
            d[2] = std::uint8_t(b + k * d[2] / 255);
            d[3] = std::uint8_t(a + k * d[3] / 255);
        }
    }
};

#if defined(__SSE2__)
// The same arithmetic on one pixel's four channels at once, in 16-bit lanes. x / 255 for x up to
// 255 * 255 is exactly (x + 1 + (x >> 8)) >> 8; a colour or alpha of 255 modulates to itself, so the
// modulation is always applied.
struct WideBlender {
    bool add = false;
    __m128i zero = _mm_setzero_si128();
    __m128i alphaOnly = _mm_set_epi16(0, 0, 0, 0, -1, 0, 0, 0);  // the alpha lane of the low pixel

    static __m128i div255(__m128i x) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
    }
    // `mod`: the four modulation values in the low four 16-bit lanes.
    void operator()(const std::uint8_t* s, std::uint8_t* d, __m128i mod) const {
        std::uint32_t texel, pixel;
        std::memcpy(&texel, s, 4);
        std::memcpy(&pixel, d, 4);
        pixel = std::uint32_t(_mm_cvtsi128_si32(mix(_mm_cvtsi32_si128(int(texel)), _mm_cvtsi32_si128(int(pixel)), mod)));
        std::memcpy(d, &pixel, 4);
    }
    // Two pixels side by side, texels from s0 and s1, one modulation for both (`mod` in all eight lanes).
    void pair(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* d, __m128i mod) const {
        std::uint32_t t0, t1;
        std::memcpy(&t0, s0, 4);
        std::memcpy(&t1, s1, 4);
        const __m128i texels = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t0)), _mm_cvtsi32_si128(int(t1)));
        const __m128i dst = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), mix(texels, dst, mod));
    }

  private:
    // The blend of the (one or two) texels and target pixels in the low 64 bits; lanes of a missing second
    // pixel are zero and come out zero.
    __m128i mix(__m128i texels, __m128i dst, __m128i mod) const {
        const __m128i alphas = _mm_unpacklo_epi64(alphaOnly, alphaOnly);
        __m128i t = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), mod));
        // Colour weighted by its alpha; alpha by 255 (itself).
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xFF), 0xFF);
        const __m128i weight = _mm_or_si128(_mm_andnot_si128(alphas, a), _mm_and_si128(alphas, _mm_set1_epi16(255)));
        t = div255(_mm_mullo_epi16(t, weight));
        // Added, alpha stays the target's: add nothing to it.
        if (add) return _mm_adds_epu8(_mm_packus_epi16(_mm_andnot_si128(alphas, t), zero), dst);
        const __m128i k = _mm_sub_epi16(_mm_set1_epi16(255), a);
        const __m128i kept = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), k));
        return _mm_packus_epi16(_mm_add_epi16(t, kept), zero);
    }
};

__m128i modulation(unsigned r, unsigned g, unsigned b, unsigned a) {
    return _mm_set_epi16(0, 0, 0, 0, short(a), short(b), short(g), short(r));
}
#endif

// A quotient and remainder walked along a row: n / area for n growing by a fixed step, the triangle's own
// (divided once); `at` puts the walk at each row's first pixel.
struct Walk {
    long long q = 0, r = 0, dq = 0, dr = 0, area = 1;
    Walk(long long step, long long a) : dq(floorDiv(step, a)), dr(step - dq * a), area(a) {}
    void at(long long n) {
        q = n / area;
        r = n % area;
    }
    void next() {
        // Without a branch: the carry comes at no steady rhythm.
        r += dr;
        const long long carry = r >= area;
        q += dq + carry;
        r -= carry * area;
    }
};

// The texels a row of a triangle samples, in turn.
struct TexelWalk {
    const std::uint8_t* data = nullptr;
    std::ptrdiff_t pitch = 0;
    Walk u, v;
    const std::uint8_t* next() {
        const std::uint8_t* s = data + std::ptrdiff_t(v.q) * pitch + std::ptrdiff_t(u.q) * 4;
        u.next();
        v.next();
        return s;
    }
};

#if defined(SOFT_RASTER_AVX2)
bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// x / 255 in sixteen 16-bit lanes, exactly for x up to 255 * 255 (WideBlender::div255).
__attribute__((target("avx2"))) inline __m256i div255x16(__m256i x) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// The WideBlender's arithmetic on four pixels in sixteen lanes: texels `s`, modulated by `m`, onto target
// pixels `d`.
__attribute__((target("avx2"))) inline __m256i mixed16(__m256i s, __m256i d, __m256i m, bool add) {
    const __m256i alphas = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    const __m256i full = _mm256_set1_epi16(255);
    s = div255x16(_mm256_mullo_epi16(s, m));
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    s = div255x16(_mm256_mullo_epi16(s, _mm256_or_si256(_mm256_andnot_si256(alphas, a), _mm256_and_si256(alphas, full))));
    if (add) return _mm256_adds_epu16(_mm256_andnot_si256(alphas, s), d);
    return _mm256_add_epi16(s, div255x16(_mm256_mullo_epi16(d, _mm256_sub_epi16(full, a))));
}

// What n steps of a walk at once add (n a power of two): n * dq and the areas n * dr holds (fewer than
// n) to q, and the rest of n * dr to r.
void stepsAt(const Walk& w, int n, int* dq, int* dr) {
    const int area = int(w.area);
    *dq = n * int(w.dq);
    *dr = n * int(w.dr);
    for (int times = n / 2; times >= 1; times /= 2) {
        if (*dr < area * times) continue;
        *dr -= area * times;
        *dq += times;
    }
}

// One quotient walk in eight 32-bit lanes, lane i that many steps ahead; `next` moves every lane eight
// steps on, as Walk::next eight times would.
struct Walk8 {
    __m256i q, r, dq, dr, below;  // below: area - 1

    __attribute__((target("avx2"))) explicit Walk8(const Walk& w) {
        const int area = int(w.area);
        below = _mm256_set1_epi32(area - 1);
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        r = _mm256_add_epi32(_mm256_set1_epi32(int(w.r)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(w.dr))));
        q = _mm256_add_epi32(_mm256_set1_epi32(int(w.q)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(w.dq))));
        for (int times : {4, 2, 1}) {
            // Lane i's r + i * dr holds at most seven areas; they carry into its q.
            const __m256i some = _mm256_set1_epi32(area * times);
            const __m256i holds = _mm256_cmpgt_epi32(r, _mm256_sub_epi32(some, _mm256_set1_epi32(1)));
            r = _mm256_sub_epi32(r, _mm256_and_si256(holds, some));
            q = _mm256_add_epi32(q, _mm256_and_si256(holds, _mm256_set1_epi32(times)));
        }
        int stepsQ = 0, stepsR = 0;
        stepsAt(w, 8, &stepsQ, &stepsR);
        dq = _mm256_set1_epi32(stepsQ);
        dr = _mm256_set1_epi32(stepsR);
    }
    __attribute__((target("avx2"))) void next() {
        r = _mm256_add_epi32(r, dr);
        const __m256i carry = _mm256_cmpgt_epi32(r, below);
        r = _mm256_sub_epi32(r, _mm256_and_si256(carry, _mm256_sub_epi32(below, _mm256_set1_epi32(-1))));
        q = _mm256_sub_epi32(_mm256_add_epi32(q, dq), carry);  // a carry is -1
    }
};

// Whether a row's walks fit `lanes` 32-bit lanes: what Walk8 or Walk16 holds stays below 2^31 (as many
// areas as lanes, a texel's offset in the picture), and it starts as Walk::next keeps a walk (r never below
// 0), so that many steps at once split q and r as single steps do.
bool fitsLanes(const TexelWalk& t, int pictureH, int lanes) {
    constexpr long long kLane = 1LL << 31;
    return t.u.area < kLane / lanes && t.u.r >= 0 && t.v.r >= 0 && t.u.q >= 0 && t.v.q >= 0 &&
           t.pitch * std::max(pictureH, 1) < kLane;
}

// Pixels x to last (inclusive) of a span of one colour, eight at a time, the last group masked: the texels
// walked and fetched in eight lanes, blended as the WideBlender blends them; `mod` the modulation in the
// low four lanes.
__attribute__((target("avx2"))) void uniformOctets(const TexelWalk& walk, std::uint8_t* out, long long x,
                                                 long long last, __m128i mod, bool add) {
    const __m256i m = _mm256_broadcastsi128_si256(_mm_unpacklo_epi64(mod, mod));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i pitch = _mm256_set1_epi32(int(walk.pitch));
    const std::uint8_t* base = walk.data;
    Walk8 u(walk.u), v(walk.v);
    for (; x <= last; x += 8) {
        const int count = int(std::min<long long>(8, last - x + 1));
        // Fetched one by one: a gather instruction is no faster here, and far slower on some CPUs. Lanes
        // past the span may walk off the picture: they take the first lane's texel, and are not stored.
        alignas(32) int offsets[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets),
                           _mm256_add_epi32(_mm256_mullo_epi32(v.q, pitch), _mm256_slli_epi32(u.q, 2)));
        for (int i = count; i < 8; ++i) offsets[i] = offsets[0];
        auto texelAt = [&](int i) {
            int t;
            std::memcpy(&t, base + offsets[i], 4);
            return t;
        };
        const __m256i texels = _mm256_setr_epi32(texelAt(0), texelAt(1), texelAt(2), texelAt(3), texelAt(4),
                                                 texelAt(5), texelAt(6), texelAt(7));
        u.next();
        v.next();
        auto* d = out + x * 4;
        const __m256i shown = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane);
        const __m256i dst = count == 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d))
                                       : _mm256_maskload_epi32(reinterpret_cast<const int*>(d), shown);
        // Unpacked and packed within each half: the pixels come back in their places.
        const __m256i lo = mixed16(_mm256_unpacklo_epi8(texels, zero), _mm256_unpacklo_epi8(dst, zero), m, add);
        const __m256i hi = mixed16(_mm256_unpackhi_epi8(texels, zero), _mm256_unpackhi_epi8(dst, zero), m, add);
        const __m256i blended = _mm256_packus_epi16(lo, hi);
        if (count == 8) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), blended);
        } else {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d), shown, blended);
        }
    }
}

// GCC 12's own AVX-512 headers start some results from an uninitialised vector on purpose, and warn about
// it wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The sixteen-lane forms of the eight-lane ones above, for CPUs with AVX-512 (its byte and word part).
#define SOFT_RASTER_AVX512 __attribute__((target("avx512f,avx512bw")))
bool hasAvx512() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}

// div255x16 in thirty-two lanes.
SOFT_RASTER_AVX512 inline __m512i div255x32(__m512i x) {
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(x, _mm512_set1_epi16(1)), _mm512_srli_epi16(x, 8)), 8);
}

// mixed16 on eight pixels in thirty-two lanes.
SOFT_RASTER_AVX512 inline __m512i mixed32(__m512i s, __m512i d, __m512i m, bool add) {
    const __m512i alphas = _mm512_set1_epi64(static_cast<long long>(0xFFFF000000000000ULL));
    const __m512i full = _mm512_set1_epi16(255);
    s = div255x32(_mm512_mullo_epi16(s, m));
    const __m512i a = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(s, 0xFF), 0xFF);
    s = div255x32(_mm512_mullo_epi16(s, _mm512_or_si512(_mm512_andnot_si512(alphas, a), _mm512_and_si512(alphas, full))));
    if (add) return _mm512_adds_epu16(_mm512_andnot_si512(alphas, s), d);
    return _mm512_add_epi16(s, div255x32(_mm512_mullo_epi16(d, _mm512_sub_epi16(full, a))));
}

// Walk8 in sixteen lanes, moving sixteen steps at a time.
struct Walk16 {
    __m512i q, r, dq, dr, below;  // below: area - 1

    SOFT_RASTER_AVX512 explicit Walk16(const Walk& w) {
        const int area = int(w.area);
        below = _mm512_set1_epi32(area - 1);
        const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        r = _mm512_add_epi32(_mm512_set1_epi32(int(w.r)), _mm512_mullo_epi32(lane, _mm512_set1_epi32(int(w.dr))));
        q = _mm512_add_epi32(_mm512_set1_epi32(int(w.q)), _mm512_mullo_epi32(lane, _mm512_set1_epi32(int(w.dq))));
        for (int times : {8, 4, 2, 1}) {
            // Lane i's r + i * dr holds at most fifteen areas.
            const __m512i some = _mm512_set1_epi32(area * times);
            const __mmask16 holds = _mm512_cmpgt_epi32_mask(r, _mm512_sub_epi32(some, _mm512_set1_epi32(1)));
            r = _mm512_mask_sub_epi32(r, holds, r, some);
            q = _mm512_mask_add_epi32(q, holds, q, _mm512_set1_epi32(times));
        }
        int stepsQ = 0, stepsR = 0;
        stepsAt(w, 16, &stepsQ, &stepsR);
        dq = _mm512_set1_epi32(stepsQ);
        dr = _mm512_set1_epi32(stepsR);
    }
    SOFT_RASTER_AVX512 void next() {
        r = _mm512_add_epi32(r, dr);
        const __mmask16 carry = _mm512_cmpgt_epi32_mask(r, below);
        r = _mm512_mask_sub_epi32(r, carry, r, _mm512_add_epi32(below, _mm512_set1_epi32(1)));
        q = _mm512_mask_add_epi32(_mm512_add_epi32(q, dq), carry, _mm512_add_epi32(q, dq), _mm512_set1_epi32(1));
    }
};

// uniformOctets sixteen pixels at a time, the texels gathered (only those of the span) and the last group
// masked.
SOFT_RASTER_AVX512 void uniformSixteens(const TexelWalk& walk, std::uint8_t* out, long long x, long long last,
                                        __m128i mod, bool add) {
    const __m512i m = _mm512_broadcast_i32x4(_mm_unpacklo_epi64(mod, mod));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i pitch = _mm512_set1_epi32(int(walk.pitch));
    Walk16 u(walk.u), v(walk.v);
    for (; x <= last; x += 16) {
        const int count = int(std::min<long long>(16, last - x + 1));
        const __mmask16 shown = __mmask16((1u << count) - 1u);
        const __m512i at = _mm512_add_epi32(_mm512_mullo_epi32(v.q, pitch), _mm512_slli_epi32(u.q, 2));
        const __m512i texels = _mm512_mask_i32gather_epi32(zero, shown, at, walk.data, 1);
        u.next();
        v.next();
        auto* d = out + x * 4;
        const __m512i dst = _mm512_maskz_loadu_epi32(shown, d);
        const __m512i lo = mixed32(_mm512_unpacklo_epi8(texels, zero), _mm512_unpacklo_epi8(dst, zero), m, add);
        const __m512i hi = mixed32(_mm512_unpackhi_epi8(texels, zero), _mm512_unpackhi_epi8(dst, zero), m, add);
        _mm512_mask_storeu_epi32(d, shown, _mm512_packus_epi16(lo, hi));
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// A triangle's edge functions and texture mapping, set up as SDL sets them up.
struct Setup {
    SDL_Rect box{};
    int area = 0;
    int step[3]{}, down[3]{}, row[3]{}, bias[3]{};
    long long sx[2]{}, sy[2]{};  // s0 - s2, s1 - s2
    long long baseX = 0, baseY = 0;  // s2 * area
};

bool setUp(Corner k[3], const SDL_Rect& clip, Setup* t) {
    const Point d0 = k[0].d, d1 = k[1].d, d2 = k[2].d;
    int area = cross(d0, d1, d2.x, d2.y);
    if (area == 0) return false;
    t->box = boxWithin(d0, d1, d2, clip);
    // The texel walk reaches its largest coordinates; SDL keeps them inside the picture.
    const int maxS = std::max({k[0].s.x, k[1].s.x, k[2].s.x}), minS = std::min({k[0].s.x, k[1].s.x, k[2].s.x});
    const int maxT = std::max({k[0].s.y, k[1].s.y, k[2].s.y}), minT = std::min({k[0].s.y, k[1].s.y, k[2].s.y});
    for (int i = 0; i < 3; ++i) {
        if (maxS > minS && k[i].s.x == maxS) --k[i].s.x;
        if (maxT > minT && k[i].s.y == maxT) --k[i].s.y;
    }
    const bool clockwise = area > 0;
    area = std::abs(area);
    const int sign = clockwise ? 1 : -1;
    t->step[0] = sign * ((d1.y - d2.y) * 2);
    t->step[1] = sign * ((d2.y - d0.y) * 2);
    t->step[2] = sign * ((d0.y - d1.y) * 2);
    t->down[0] = sign * ((d2.x - d1.x) * 2);
    t->down[1] = sign * ((d0.x - d2.x) * 2);
    t->down[2] = sign * ((d1.x - d0.x) * 2);
    const int px = t->box.x * 2 + 1, py = t->box.y * 2 + 1;
    t->row[0] = sign * cross(d1, d2, px, py);
    t->row[1] = sign * cross(d2, d0, px, py);
    t->row[2] = sign * cross(d0, d1, px, py);
    t->bias[0] = topLeft(d1, d2, clockwise) ? 0 : -1;
    t->bias[1] = topLeft(d2, d0, clockwise) ? 0 : -1;
    t->bias[2] = topLeft(d0, d1, clockwise) ? 0 : -1;
    t->sx[0] = k[0].s.x - k[2].s.x;
    t->sx[1] = k[1].s.x - k[2].s.x;
    t->sy[0] = k[0].s.y - k[2].s.y;
    t->sy[1] = k[1].s.y - k[2].s.y;
    t->baseX = (long long)k[2].s.x * area;
    t->baseY = (long long)k[2].s.y * area;
    t->area = area;
    return true;
}

// The first and last x (inclusive) of a row inside all three edges; first > last when none.
void span(const Setup& t, const long long w[3], long long* first, long long* last) {
    long long lo = 0, hi = t.box.w - 1;
    for (int i = 0; i < 3; ++i) {
        const long long e = w[i] + t.bias[i], st = t.step[i];
        if (st > 0) {
            lo = std::max(lo, -floorDiv(e, st));  // ceil(-e / st)
        } else if (st < 0) {
            hi = std::min(hi, floorDiv(e, -st));
        } else if (e < 0) {
            hi = -1;
        }
    }
    *first = lo;
    *last = hi;
}

void drawTriangle(const Pixels& picture, const Pixels& target, const SDL_Rect& clip, Corner k[3],
                  SDL_BlendMode blend) {
    Setup t;
    if (!setUp(k, clip, &t) || t.box.w <= 0 || t.box.h <= 0) return;
    const SDL_Color c0 = k[0].c, c1 = k[1].c, c2 = k[2].c;
    const bool uniform = sameColour(c0, c1) && sameColour(c1, c2);
#if defined(SOFT_RASTER_AVX2)
    const bool wide = hasAvx2();
    const bool widest = hasAvx512();
#endif
#if defined(__SSE2__)
    WideBlender blender;
    blender.add = blend == SDL_BLENDMODE_ADD;
    const __m128i uniformMod = modulation(c0.r, c0.g, c0.b, c0.a);
    const __m128i uniformPair = _mm_unpacklo_epi64(uniformMod, uniformMod);
    auto put = [&](const std::uint8_t* s, std::uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a) {
        blender(s, d, modulation(r, g, b, a));
    };
    auto putUniform = [&](const std::uint8_t* s, std::uint8_t* d) { blender(s, d, uniformMod); };
#else
    Blender blender;
    blender.add = blend == SDL_BLENDMODE_ADD;
    blender.modColour = c0.r != 255 || c1.r != 255 || c2.r != 255 || c0.g != 255 || c1.g != 255 ||
                        c2.g != 255 || c0.b != 255 || c1.b != 255 || c2.b != 255;
    blender.modAlpha = c0.a != 255 || c1.a != 255 || c2.a != 255;
    auto put = [&](const std::uint8_t* s, std::uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a) {
        blender(s, d, r, g, b, a);
    };
    auto putUniform = [&](const std::uint8_t* s, std::uint8_t* d) { blender(s, d, c0.r, c0.g, c0.b, c0.a); };
#endif
    const long long stepX = (long long)t.step[0] * t.sx[0] + (long long)t.step[1] * t.sx[1];
    const long long stepY = (long long)t.step[0] * t.sy[0] + (long long)t.step[1] * t.sy[1];
    TexelWalk walk{picture.data, picture.pitch, Walk(stepX, t.area), Walk(stepY, t.area)};
    auto texel = [&] { return walk.next(); };
    long long w[3] = {t.row[0], t.row[1], t.row[2]};
    for (int y = 0; y < t.box.h; ++y) {
        long long first = 0, last = -1;
        span(t, w, &first, &last);
        std::uint8_t* out = target.data + std::ptrdiff_t(t.box.y + y) * target.pitch + std::ptrdiff_t(t.box.x) * 4;
        if (first <= last) {
            long long w0 = w[0] + first * t.step[0], w1 = w[1] + first * t.step[1];
            walk.u.at(w0 * t.sx[0] + w1 * t.sx[1] + t.baseX);
            walk.v.at(w0 * t.sy[0] + w1 * t.sy[1] + t.baseY);
            long long x = first;
            if (uniform) {
#if defined(SOFT_RASTER_AVX2)
                if (widest && last - x >= 31 && fitsLanes(walk, picture.h, 16)) {
                    uniformSixteens(walk, out, x, last, uniformMod, blender.add);
                    x = last + 1;
                } else if (wide && last - x >= 15 && fitsLanes(walk, picture.h, 8)) {
                    uniformOctets(walk, out, x, last, uniformMod, blender.add);
                    x = last + 1;
                }
#endif
#if defined(__SSE2__)
                for (; x < last; x += 2) {
                    const std::uint8_t* s0 = texel();
                    blender.pair(s0, texel(), out + x * 4, uniformPair);
                }
#endif
                for (; x <= last; ++x) putUniform(texel(), out + x * 4);
            }
            for (; x <= last; ++x) {
                const std::uint8_t* s = texel();
                const long long a0 = w[0] + x * t.step[0], a1 = w[1] + x * t.step[1], a2 = w[2] + x * t.step[2];
                auto at = [&](unsigned p, unsigned q, unsigned r) {
                    return unsigned((a0 * p + a1 * q + a2 * r) / t.area);
                };
                put(s, out + x * 4, at(c0.r, c1.r, c2.r), at(c0.g, c1.g, c2.g), at(c0.b, c1.b, c2.b),
                    at(c0.a, c1.a, c2.a));
            }
        }
        for (int i = 0; i < 3; ++i) w[i] += t.down[i];
    }
}

// Source over, as SDL's per-pixel alpha blitter does it on x86: a transparent texel leaves the pixel, an
// opaque one replaces it, the others mix each channel as (s * a >> 8) + (d * (255 - a) >> 8), alpha as
// (255 * a >> 8) + (d * (255 - a) >> 8).
void blendPixels(const std::uint8_t* s, std::uint8_t* d, int count) {
    for (int i = 0; i < count * 4; i += 4) {
        const unsigned a = s[i + 3];
        if (a == 0) continue;
        if (a == 255) {
            std::memcpy(d + i, s + i, 4);
            continue;
        }
        const unsigned k = 255 - a;
        for (int c = 0; c < 3; ++c) d[i + c] = std::uint8_t(((s[i + c] * a) >> 8) + ((d[i + c] * k) >> 8));
        d[i + 3] = std::uint8_t(((255 * a) >> 8) + ((d[i + 3] * k) >> 8));
    }
}

#if defined(__SSE2__)
// Two pixels' channels as 16-bit lanes: `a` their texels' alpha in every lane but alpha's own (255).
__m128i mixed(__m128i s, __m128i d, __m128i alphaLanes) {
    const __m128i a = _mm_or_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF), alphaLanes);
    const __m128i k = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF), _mm_set1_epi16(0xFF));
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, a), 8), _mm_srli_epi16(_mm_mullo_epi16(d, k), 8));
}

#if defined(SOFT_RASTER_AVX2)
__attribute__((target("avx2"))) inline __m256i mixed8(__m256i s, __m256i d, __m256i alphaLanes) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i k = _mm256_xor_si256(a, _mm256_set1_epi16(0xFF));
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, _mm256_or_si256(a, alphaLanes)), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, k), 8));
}

// blendRow eight pixels at a time; returns how many pixels it did (a multiple of eight).
__attribute__((target("avx2"))) int blendRow8(const std::uint8_t* s, std::uint8_t* d, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i alphaLanes = _mm256_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
        const __m256i alpha = _mm256_and_si256(src, alphaMask);
        const __m256i clear = _mm256_cmpeq_epi32(alpha, zero), opaque = _mm256_cmpeq_epi32(alpha, alphaMask);
        if (_mm256_movemask_epi8(clear) == -1) continue;
        if (_mm256_movemask_epi8(opaque) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), src);
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
        // Unpacked and packed within each half: the pixels come back in their places.
        const __m256i lo = mixed8(_mm256_unpacklo_epi8(src, zero), _mm256_unpacklo_epi8(dst, zero), alphaLanes);
        const __m256i hi = mixed8(_mm256_unpackhi_epi8(src, zero), _mm256_unpackhi_epi8(dst, zero), alphaLanes);
        __m256i out = _mm256_andnot_si256(_mm256_or_si256(clear, opaque), _mm256_packus_epi16(lo, hi));
        out = _mm256_or_si256(out, _mm256_and_si256(clear, dst));
        out = _mm256_or_si256(out, _mm256_and_si256(opaque, src));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), out);
    }
    return i;
}
#endif

void blendRow(const std::uint8_t* s, std::uint8_t* d, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i alphaLanes = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    int i = 0;
#if defined(SOFT_RASTER_AVX2)
    if (hasAvx2()) i = blendRow8(s, d, count);
#endif
    for (; i + 4 <= count; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
        const __m128i alpha = _mm_and_si128(src, alphaMask);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero), opaque = _mm_cmpeq_epi32(alpha, alphaMask);
        // Pictures are mostly runs of transparent or opaque texels: those need no arithmetic.
        const int clearBits = _mm_movemask_epi8(clear);
        if (clearBits == 0xFFFF) continue;
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), src);
            continue;
        }
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
        const __m128i lo = mixed(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero), alphaLanes);
        const __m128i hi = mixed(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero), alphaLanes);
        const __m128i blended = _mm_packus_epi16(lo, hi);
        __m128i out = _mm_andnot_si128(_mm_or_si128(clear, opaque), blended);
        out = _mm_or_si128(out, _mm_and_si128(clear, dst));
        out = _mm_or_si128(out, _mm_and_si128(opaque, src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), out);
    }
    blendPixels(s + i * 4, d + i * 4, count - i);
}
#else
void blendRow(const std::uint8_t* s, std::uint8_t* d, int count) {
    blendPixels(s, d, count);
}
#endif

// `from` (w x h) with its top left at (x, y), within clip, as SDL blits a surface: unmodulated "source
// over" by its per-pixel alpha blitter, anything else by its general one (the triangles' arithmetic).
void blitModulated(const Pixels& from, const Pixels& target, const SDL_Rect& clip, int x, int y, SDL_Color c,
                   SDL_BlendMode blend) {
    const SDL_Rect to = intersect(SDL_Rect{x, y, from.w, from.h}, clip);
    if (to.w <= 0 || to.h <= 0) return;
    const bool plain = keepsAll(c) && blend == SDL_BLENDMODE_BLEND;
#if defined(__SSE2__)
    WideBlender wide;
    wide.add = blend == SDL_BLENDMODE_ADD;
    const __m128i mod = modulation(c.r, c.g, c.b, c.a);
#else
    Blender narrow;
    narrow.add = blend == SDL_BLENDMODE_ADD;
    narrow.modColour = narrow.modAlpha = true;  // by 255 changes nothing
#endif
    for (int row = 0; row < to.h; ++row) {
        const std::uint8_t* s = from.data + std::ptrdiff_t(to.y - y + row) * from.pitch + std::ptrdiff_t(to.x - x) * 4;
        std::uint8_t* d = target.data + std::ptrdiff_t(to.y + row) * target.pitch + std::ptrdiff_t(to.x) * 4;
        if (plain) {
            blendRow(s, d, to.w);
            continue;
        }
        for (int i = 0; i < to.w; ++i) {
#if defined(__SSE2__)
            wide(s + i * 4, d + i * 4, mod);
#else
            narrow(s + i * 4, d + i * 4, c.r, c.g, c.b, c.a);
#endif
        }
    }
}

// An upright quad as SDL draws it: its part of the picture copied, stretched first (by SDL's own linear
// stretch) when the sizes differ.
void drawRectCopy(const Pixels& picture, const Pixels& target, const SDL_Rect& clip, const RectCopy& r,
                  SDL_BlendMode blend) {
    const SDL_Rect& s = r.src;
    if (r.dst.w == s.w && r.dst.h == s.h) {
        const Pixels part{picture.data + std::ptrdiff_t(s.y) * picture.pitch + std::ptrdiff_t(s.x) * 4, picture.pitch,
                          s.w, s.h};
        blitModulated(part, target, clip, r.dst.x, r.dst.y, r.colour, blend);
        return;
    }
    static std::vector<std::uint8_t> stretched;  // reused: one drawing thread
    stretched.assign(std::size_t(r.dst.w) * std::size_t(r.dst.h) * 4, 0);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(picture.data, picture.w, picture.h, 32, picture.pitch,
                                                           SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(stretched.data(), r.dst.w, r.dst.h, 32, r.dst.w * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
    SDL_Rect part = s;
    if (from && to) SDL_SoftStretchLinear(from, &part, to, nullptr);
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    blitModulated(Pixels{stretched.data(), r.dst.w * 4, r.dst.w, r.dst.h}, target, clip, r.dst.x, r.dst.y, r.colour,
                  blend);
}

}  // namespace

bool drawBatch(const Pixels& picture, const Pixels& target, const SDL_Rect& clip, const SDL_Vertex* vertices,
               int vertexCount, const int* indices, int indexCount, SDL_BlendMode blend) {
    if (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_ADD) return false;
    if (!picture.data || !target.data) return false;
    const SDL_Rect inside = intersect(clip, SDL_Rect{0, 0, target.w, target.h});
    static std::vector<Step> steps;  // reused: batches are drawn on the one drawing thread
    if (!planBatch(picture, target, inside, vertices, vertexCount, indices, indexCount, &steps)) return false;
    for (const Step& step : steps) {
        if (step.copy) {
            if (step.rect.shown) drawRectCopy(picture, target, inside, step.rect, blend);
            continue;
        }
        Corner k[3];
        for (int j = 0; j < 3; ++j) {
            const SDL_Vertex& p = vertices[indices[step.first + j]];
            k[j].s = Point{int(p.tex_coord.x * float(picture.w)), int(p.tex_coord.y * float(picture.h))};
            k[j].d = doubled(p);
            k[j].c = p.color;
        }
        drawTriangle(picture, target, inside, k, blend);
    }
    return true;
}

namespace {

// copy() and copyTinted(); `tint` null: the picture as it is.
bool copyRows(const Pixels& picture, const Pixels& target, const SDL_Rect& clip, int x, int y, SDL_BlendMode blend,
              const SDL_Color* tint) {
    if (blend != SDL_BLENDMODE_NONE && blend != SDL_BLENDMODE_BLEND) return false;
#if !defined(__x86_64__) && !defined(__i386__)
    // Elsewhere SDL blends with other blitters that round their own ways: leave the blend to SDL.
    if (blend == SDL_BLENDMODE_BLEND) return false;
#endif
    if (!picture.data || !target.data) return false;
    const SDL_Rect inside = intersect(clip, SDL_Rect{0, 0, target.w, target.h});
    const SDL_Rect to = intersect(SDL_Rect{x, y, picture.w, picture.h}, inside);
    if (to.w <= 0 || to.h <= 0) return true;
    const int fromX = to.x - x, fromY = to.y - y;
    // One tinted row at a time, still in the cache when it is copied (reused: one drawing thread).
    static std::vector<std::uint8_t> row;
    if (tint) row.resize(std::size_t(to.w) * 4);
    for (int r = 0; r < to.h; ++r) {
        const std::uint8_t* s = picture.data + std::ptrdiff_t(fromY + r) * picture.pitch + std::ptrdiff_t(fromX) * 4;
        std::uint8_t* d = target.data + std::ptrdiff_t(to.y + r) * target.pitch + std::ptrdiff_t(to.x) * 4;
        if (tint) {
            soft::tint(s, row.data(), std::size_t(to.w), tint->r, tint->g, tint->b, tint->a);
            s = row.data();
        }
        if (blend == SDL_BLENDMODE_NONE) {
            std::memcpy(d, s, std::size_t(to.w) * 4);
            continue;
        }
        blendRow(s, d, to.w);
    }
    return true;
}

}  // namespace

bool stretchedCopies(int pictureW, int pictureH, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount, std::vector<SDL_Rect>* out) {
    out->clear();
    if (!readable(vertices, vertexCount, indices, indexCount)) return false;
    auto copy = [&](int a, int b, int) {
        const SDL_Vertex &p = vertices[a], &q = vertices[b];
        const SDL_Rect s = sourceOf(pictureW, pictureH, p, q);
        const float dw = q.position.x - p.position.x, dh = q.position.y - p.position.y;
        if (s.w > 0 && s.h > 0 && (int(dw) != s.w || int(dh) != s.h)) {
            // A pixel more on every side: SDL's whole pixels of a fractional corner.
            out->push_back(SDL_Rect{int(std::floor(p.position.x)) - 1, int(std::floor(p.position.y)) - 1,
                                    int(std::ceil(dw)) + 3, int(std::ceil(dh)) + 3});
        }
        return true;
    };
    return pairUp(vertices, indices, indexCount, copy, [](const int*, int) { return true; });
}

bool copy(const Pixels& picture, const Pixels& target, const SDL_Rect& clip, int x, int y, SDL_BlendMode blend) {
    return copyRows(picture, target, clip, x, y, blend, nullptr);
}

bool copyTinted(const Pixels& picture, const Pixels& target, const SDL_Rect& clip, int x, int y,
                SDL_BlendMode blend, SDL_Color tint) {
    // The tint a scaled copy is given with its pixels when it is made: a picture as it is, so a pass
    // over its rows would only slow every copy of it down.
    return copyRows(picture, target, clip, x, y, blend, keepsAll(tint) ? nullptr : &tint);
}

void fill(const Pixels& target, const SDL_Rect& clip, const SDL_Rect& rect, std::uint8_t r, std::uint8_t g,
          std::uint8_t b, std::uint8_t a) {
    if (!target.data) return;
    const SDL_Rect to = intersect(intersect(rect, clip), SDL_Rect{0, 0, target.w, target.h});
    if (to.w <= 0 || to.h <= 0) return;
    const std::uint8_t pixel[4] = {r, g, b, a};
    std::uint8_t* first = target.data + std::ptrdiff_t(to.y) * target.pitch + std::ptrdiff_t(to.x) * 4;
    for (int i = 0; i < to.w; ++i) std::memcpy(first + i * 4, pixel, 4);
    for (int row = 1; row < to.h; ++row) {
        std::memcpy(first + std::ptrdiff_t(row) * target.pitch, first, std::size_t(to.w) * 4);
    }
}

namespace {

#if defined(SOFT_RASTER_AVX2)
// scaleChannels eight pixels at a time; returns how many pixels it did.
__attribute__((target("avx2"))) std::size_t scaleChannels8(const std::uint8_t* from, std::uint8_t* to,
                                                           std::size_t count, const std::uint16_t times[4],
                                                           const std::uint8_t plus[4]) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i by = _mm256_set_epi16(short(times[3]), short(times[2]), short(times[1]), short(times[0]),
                                        short(times[3]), short(times[2]), short(times[1]), short(times[0]),
                                        short(times[3]), short(times[2]), short(times[1]), short(times[0]),
                                        short(times[3]), short(times[2]), short(times[1]), short(times[0]));
    std::uint32_t lanes = 0;
    std::memcpy(&lanes, plus, 4);
    const __m256i added = _mm256_set1_epi32(int(lanes));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i * 4));
        const __m256i lo = div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(px, zero), by));
        const __m256i hi = div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(px, zero), by));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i * 4), _mm256_add_epi8(_mm256_packus_epi16(lo, hi), added));
    }
    return i;
}
#endif

}  // namespace

void scaleChannels(const std::uint8_t* from, std::uint8_t* to, std::size_t count, const std::uint16_t times[4],
                   const std::uint8_t plus[4]) {
    std::size_t i = 0;
#if defined(SOFT_RASTER_AVX2)
    if (hasAvx2()) i = scaleChannels8(from, to, count, times, plus);
#endif
#if defined(__SSE2__)
    // Four pixels at a time: each channel widened to 16 bits, multiplied, divided by 255 exactly (as the
    // triangles' blender does), narrowed again and the addend put on (it cannot carry: the sums fit).
    const __m128i zero = _mm_setzero_si128();
    const __m128i by = _mm_set_epi16(short(times[3]), short(times[2]), short(times[1]), short(times[0]),
                                     short(times[3]), short(times[2]), short(times[1]), short(times[0]));
    std::uint32_t lanes = 0;
    std::memcpy(&lanes, plus, 4);
    const __m128i added = _mm_set1_epi32(int(lanes));
    for (; i + 4 <= count; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 4));
        const __m128i lo = WideBlender::div255(_mm_mullo_epi16(_mm_unpacklo_epi8(px, zero), by));
        const __m128i hi = WideBlender::div255(_mm_mullo_epi16(_mm_unpackhi_epi8(px, zero), by));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * 4), _mm_add_epi8(_mm_packus_epi16(lo, hi), added));
    }
#endif
    for (; i < count; ++i) {
        for (int c = 0; c < 4; ++c) to[i * 4 + c] = std::uint8_t(from[i * 4 + c] * times[c] / 255u + plus[c]);
    }
}

void tint(const std::uint8_t* from, std::uint8_t* to, std::size_t count, std::uint8_t r, std::uint8_t g,
          std::uint8_t b, std::uint8_t a) {
    const std::uint16_t times[4] = {r, g, b, a};
    const std::uint8_t plus[4] = {0, 0, 0, 0};
    scaleChannels(from, to, count, times, plus);
}

}  // namespace engine::soft
