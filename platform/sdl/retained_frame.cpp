#include "platform/sdl/retained_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/sdl/soft_raster.h"

namespace engine {

namespace {

// More rectangles than this are merged: each one walks the whole list again.
constexpr std::size_t kMaxRects = 6;
// A batch of more pieces (particles) than this damages its whole bounds: each piece is merged on its own.
constexpr int kMaxPieces = 512;
// Past this share of the output, one unclipped pass costs less than clipped ones.
constexpr double kWholeShare = 0.9;
// Keeping the pixels of the unchanged calls costs a whole frame and a copy of it: done where the damage
// is at least this share of the output, and at most once in so many frames.
constexpr double kBaseShare = 0.25;
constexpr long kBaseEvery = 30;
// A damage rectangle is drawn in bands of about this many bytes of output rows (but not fewer rows than
// kMinBandRows), so that the calls drawn over a band find its rows still in the cache: over a whole tall
// rectangle every call read and wrote its rows from memory again.
constexpr int kBandBytes = 512 << 10;
constexpr int kMinBandRows = 16;
int bandBytes = kBandBytes;

double area(const SDL_Rect& r) {
    return double(r.w) * double(r.h);
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The whole pixels from floor(x0) - margin to ceil(x1) + margin, cut to the output.
SDL_Rect pixelBox(float x0, float y0, float x1, float y1, int margin, int w, int h) {
    const SDL_Rect output{0, 0, w, h};
    if (!(x0 <= x1 && y0 <= y1)) return SDL_Rect{0, 0, 0, 0};  // NaN too
    const float lo = -1.0f, hiX = float(w) + 1.0f, hiY = float(h) + 1.0f;
    const int left = int(std::floor(std::clamp(x0, lo, hiX))) - margin;
    const int top = int(std::floor(std::clamp(y0, lo, hiY))) - margin;
    const int right = int(std::ceil(std::clamp(x1, lo, hiX))) + margin;
    const int bottom = int(std::ceil(std::clamp(y1, lo, hiY))) + margin;
    const SDL_Rect box{left, top, right - left, bottom - top};
    SDL_Rect cut{0, 0, 0, 0};
    if (!SDL_IntersectRect(&box, &output, &cut)) return SDL_Rect{0, 0, 0, 0};
    return cut;
}

// The box of the points a triangle batch's corners stand on, as pixelBox gives it (margin 2).
struct Extent {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void add(const SDL_FPoint& p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    SDL_Rect box(int w, int h) const { return pixelBox(x0, y0, x1, y1, 2, w, h); }
};

}  // namespace

void RetainedFrame::begin(int x, int y, int w, int h, bool framed) {
    current_.calls.clear();
    current_.vertices.clear();
    current_.indices.clear();
    current_.x = x;
    current_.y = y;
    current_.w = w;
    current_.h = h;
    current_.framed = framed;
    drawnWhole_ = false;
    planned_ = false;
    hasCover_ = false;
}

std::size_t RetainedFrame::add(const DrawCall& call) {
    current_.calls.push_back(call);
    finish(current_.calls.back());
    return current_.calls.size() - 1;
}

std::size_t RetainedFrame::addGeometry(DrawCall call, const SDL_Vertex* vertices, int vertexCount,
                                       const int* indices, int indexCount) {
    call.kind = DrawCall::kGeometry;
    call.firstVertex = int(current_.vertices.size());
    call.vertexCount = vertexCount;
    current_.vertices.insert(current_.vertices.end(), vertices, vertices + vertexCount);
    call.firstIndex = int(current_.indices.size());
    call.indexCount = indices ? indexCount : 0;
    if (indices) current_.indices.insert(current_.indices.end(), indices, indices + indexCount);
    return add(call);
}

// Bounds are generous by a pixel or two: SDL rounds copies and triangle edges its own way.
void RetainedFrame::finish(DrawCall& call) const {
    const int w = current_.w, h = current_.h;
    switch (call.kind) {
        case DrawCall::kClear:
        case DrawCall::kFill:
            call.bounds = SDL_Rect{0, 0, w, h};
            call.clipSafe = true;
            break;
        case DrawCall::kCopy: {
            int tw = 0, th = 0;
            SDL_QueryTexture(call.texture, nullptr, nullptr, &tw, &th);
            call.clipSafe = int(call.dst.w) == tw && int(call.dst.h) == th;
            call.bounds =
                pixelBox(call.dst.x, call.dst.y, call.dst.x + call.dst.w, call.dst.y + call.dst.h, 2, w, h);
            break;
        }
        case DrawCall::kGeometry: {
            Extent extent;
            for (int i = 0; i < call.vertexCount; ++i) {
                extent.add(current_.vertices[std::size_t(call.firstVertex + i)].position);
            }
            call.bounds = extent.box(w, h);
            call.clipSafe = call.texture == nullptr;
            break;
        }
    }
}

bool RetainedFrame::same(const List& a, std::size_t i, const List& b, std::size_t j) {
    const DrawCall &p = a.calls[i], &q = b.calls[j];
    if (p.kind != q.kind || p.texture != q.texture || p.version != q.version || p.blend != q.blend ||
        p.flip != q.flip || p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a ||
        std::memcmp(&p.dst, &q.dst, sizeof p.dst) != 0 || p.vertexCount != q.vertexCount ||
        p.indexCount != q.indexCount || !SDL_RectEquals(&p.bounds, &q.bounds)) {
        return false;
    }
    if (p.kind != DrawCall::kGeometry) return true;
    static_assert(sizeof(SDL_Vertex) == 20, "SDL_Vertex has no padding to compare");
    return std::memcmp(a.vertices.data() + p.firstVertex, b.vertices.data() + q.firstVertex,
                       sizeof(SDL_Vertex) * std::size_t(p.vertexCount)) == 0 &&
           std::equal(a.indices.begin() + p.firstIndex, a.indices.begin() + p.firstIndex + p.indexCount,
                      b.indices.begin() + q.firstIndex);
}

bool RetainedFrame::damage(std::vector<SDL_Rect>* rects, Unchanged* unchanged) const {
    const List &now = current_, &before = last_;
    *unchanged = Unchanged{};
    if (!haveLast_ || now.x != before.x || now.y != before.y || now.w != before.w || now.h != before.h ||
        now.framed != before.framed) {
        return false;
    }
    const std::size_t n = now.calls.size(), m = before.calls.size(), both = std::min(n, m);
    std::size_t head = 0, tail = 0;
    while (head < both && same(now, head, before, head)) ++head;
    unchanged->head = head;
    // What the calls under a cover of the whole output do cannot show: the run from there counts too.
    const std::size_t cover = lastCover(SDL_Rect{0, 0, now.w, now.h});
    std::size_t run = cover;
    while (run < both && same(now, run, before, run)) ++run;
    if (run > cover) unchanged->from = cover, unchanged->to = run;
    while (tail < both - head && same(now, n - 1 - tail, before, m - 1 - tail)) ++tail;
    const bool pairwise = n == m;
    for (std::size_t i = head; i < n - tail; ++i) {
        if (pairwise && same(now, i, before, i)) continue;
        addCallDamage(rects, now, i);
        if (pairwise) addCallDamage(rects, before, i);
    }
    for (std::size_t j = head; !pairwise && j < m - tail; ++j) addCallDamage(rects, before, j);
    growOverUnsafe(rects);
    double total = 0;
    for (const SDL_Rect& r : *rects) total += area(r);
    return total <= kWholeShare * double(now.w) * double(now.h);
}

// Keeps the rectangles apart: one that meets another is merged with it, and too many are merged where
// that adds the least area.
void RetainedFrame::addDamage(std::vector<SDL_Rect>* rects, const SDL_Rect& added) const {
    if (added.w <= 0 || added.h <= 0) return;
    SDL_Rect r = added;
    for (std::size_t k = 0; k < rects->size();) {
        if (SDL_HasIntersection(&r, &(*rects)[k])) {
            SDL_UnionRect(&r, &(*rects)[k], &r);
            rects->erase(rects->begin() + std::ptrdiff_t(k));
            k = 0;
        } else {
            ++k;
        }
    }
    rects->push_back(r);
    if (rects->size() <= kMaxRects) return;
    std::size_t bestA = 0, bestB = 1;
    double bestCost = INFINITY;
    for (std::size_t a = 0; a < rects->size(); ++a) {
        for (std::size_t b = a + 1; b < rects->size(); ++b) {
            SDL_Rect u;
            SDL_UnionRect(&(*rects)[a], &(*rects)[b], &u);
            const double cost = area(u) - area((*rects)[a]) - area((*rects)[b]);
            if (cost < bestCost) bestCost = cost, bestA = a, bestB = b;
        }
    }
    SDL_Rect merged;
    SDL_UnionRect(&(*rects)[bestA], &(*rects)[bestB], &merged);
    rects->erase(rects->begin() + std::ptrdiff_t(bestB));
    rects->erase(rects->begin() + std::ptrdiff_t(bestA));
    addDamage(rects, merged);
}

// The pieces of a triangle batch: its triangles two at a time (a particle's quad), each as the box of its
// pixels, generous as the call's bounds. SDL makes a scaled copy of two triangles that form an upright
// rectangle, and each of the two has that rectangle for its box: a damage rectangle that holds or misses
// every piece it meets holds or misses every such copy, so no clip cuts one. False (and none) for a batch
// of more than kMaxPieces.
bool RetainedFrame::piecesOf(const List& list, const DrawCall& call, std::vector<SDL_Rect>* out) {
    out->clear();
    const SDL_Vertex* v = list.vertices.data() + call.firstVertex;
    const int* indices = call.indexCount > 0 ? list.indices.data() + call.firstIndex : nullptr;
    const int vertexCount = call.vertexCount, indexCount = call.indexCount, w = list.w, h = list.h;
    const int corners = indices ? indexCount : vertexCount - vertexCount % 3;
    if (corners > kMaxPieces * 6) return false;
    for (int i = 0; i < corners; i += 6) {
        Extent extent;
        for (int k = i; k < std::min(i + 6, corners); ++k) {
            const int at = indices ? indices[k] : k;
            if (at >= 0 && at < vertexCount) extent.add(v[at].position);  // else SDL draws none of the batch
        }
        const SDL_Rect box = extent.box(w, h);
        if (box.w > 0 && box.h > 0) out->push_back(box);
    }
    return true;
}

// A batch of triangles damages where its pieces are, not all over its bounds: particles strewn over
// the output leave most of their box alone.
void RetainedFrame::addCallDamage(std::vector<SDL_Rect>* rects, const List& list, std::size_t index) const {
    const DrawCall& c = list.calls[index];
    std::vector<SDL_Rect>& pieces = piecesScratch_;
    if (c.kind != DrawCall::kGeometry || !piecesOf(list, c, &pieces)) {
        addDamage(rects, c.bounds);
        return;
    }
    for (const SDL_Rect& piece : pieces) addDamage(rects, piece);
}

// Adds `whole` to the damage if a rectangle cuts it; true if it did.
bool RetainedFrame::growOver(std::vector<SDL_Rect>* rects, const SDL_Rect& whole) const {
    if (whole.w <= 0 || whole.h <= 0) return false;
    for (const SDL_Rect& r : *rects) {
        if (!SDL_HasIntersection(&r, &whole) || contains(r, whole)) continue;
        addDamage(rects, whole);
        return true;
    }
    return false;
}

// A call drawn differently under a clip is drawn only under a rectangle that holds all of it (a scaled
// copy), or all of each of its pieces that the rectangle meets (a textured batch).
void RetainedFrame::growOverUnsafe(std::vector<SDL_Rect>* rects) const {
    std::vector<SDL_Rect>& whole = wholeScratch_;
    whole.clear();
    for (const DrawCall& c : current_.calls) {
        if (c.clipSafe) continue;
        if (c.kind == DrawCall::kGeometry && piecesOf(current_, c, &piecesScratch_)) {
            whole.insert(whole.end(), piecesScratch_.begin(), piecesScratch_.end());
        } else {
            whole.push_back(c.bounds);
        }
    }
    for (bool grown = true; grown;) {
        grown = false;
        for (const SDL_Rect& r : whole) grown |= growOver(rects, r);
    }
}

void RetainedFrame::plan() {
    if (planned_) return;
    planned_ = true;
    hasCover_ = false;
    planWhole_ = false;
    rects_.clear();
    ++framesSinceBase_;
    if (drawnWhole_) return;
    if (coverApart_ && !current_.calls.empty()) {
        const DrawCall& last = current_.calls.back();
        if (last.kind == DrawCall::kFill && last.blend == SDL_BLENDMODE_BLEND) {
            cover_ = last;
            hasCover_ = true;
            current_.calls.pop_back();  // a fill has no vertices in the pools
        }
    }
    Unchanged same;
    const bool partial = damage(&rects_, &same);
    // A call that shows under the kept pixels changed.
    if (baseCount_ > same.head && !(baseCount_ > same.from && baseCount_ <= same.to)) baseCount_ = 0;
    // Kept again when more calls stand still than the kept pixels hold, at most every so many frames.
    const std::size_t most = std::max(same.head, same.to);
    const bool keepBase = keeper_ && baseCount_ < most && most > 1 && framesSinceBase_ >= kBaseEvery;
    if (!partial && !keepBase && baseCount_ > 0) {
        // Damage all over, on kept pixels that still hold: the whole output starts from them.
        rects_.assign(1, SDL_Rect{0, 0, current_.w, current_.h});
    } else if (!partial || (keepBase && share(rects_) >= kBaseShare)) {
        baseWanted_ = keepBase ? most : 0;
        planWhole_ = true;
        rects_.clear();
    }
}

void RetainedFrame::draw(SDL_Renderer* renderer) {
    plan();
    if (planWhole_) {
        drawWhole(renderer);
    } else if (!drawnWhole_) {
        drawDamage(renderer, rects_);
    }
    std::swap(current_, last_);
    haveLast_ = true;
    drawnWhole_ = false;
    planned_ = false;
}

double RetainedFrame::share(const std::vector<SDL_Rect>& rects) const {
    double total = 0;
    for (const SDL_Rect& r : rects) total += area(r);
    const double output = double(current_.w) * double(current_.h);
    return output > 0 ? total / output : 0.0;
}

// Each rectangle from the last call that covers it, or from the kept pixels of the unchanged calls under
// it, or from the start.
void RetainedFrame::drawDamage(SDL_Renderer* renderer, const std::vector<SDL_Rect>& rects) {
    std::vector<SDL_Rect>& bands = bandScratch_;
    bands.clear();
    auto cut = [](const SDL_Rect& r) { return r.h >= bandRows(r.w) * 3 / 2; };
    const bool tall = std::any_of(rects.begin(), rects.end(), cut);
    if (tall) gatherUncut(&uncutScratch_);
    for (const SDL_Rect& r : rects) {
        if (tall) {
            addBands(r, uncutScratch_, &bands);
        } else {
            bands.push_back(r);
        }
    }
    for (const SDL_Rect& r : bands) {
        SDL_RenderSetClipRect(renderer, &r);
        std::size_t start = lastCover(r);
        if (baseCount_ > start) {
            if (keeper_(keeperOwner_, r, true)) {
                start = baseCount_;
            } else {
                baseCount_ = 0;
            }
        }
        for (std::size_t i = start; i < current_.calls.size(); ++i) {
            if (SDL_HasIntersection(&r, &current_.calls[i].bounds)) run(renderer, current_, i, &r);
        }
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    damagedShare_ = share(rects);
}

// What a band may not cut: the scaled copies, and the stretched copies SDL makes of textured batches'
// upright quads (a batch it cannot be asked about: its every piece). Clipped anywhere else, every call
// draws the same pixels as under the whole rectangle.
void RetainedFrame::gatherUncut(std::vector<SDL_Rect>* out) const {
    out->clear();
    std::vector<SDL_Rect>& found = piecesScratch_;
    for (const DrawCall& c : current_.calls) {
        if (c.clipSafe) continue;
        if (c.kind != DrawCall::kGeometry) {
            out->push_back(c.bounds);
            continue;
        }
        int tw = 0, th = 0;
        SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th);
        const SDL_Vertex* v = current_.vertices.data() + c.firstVertex;
        const int* indices = c.indexCount > 0 ? current_.indices.data() + c.firstIndex : nullptr;
        if (!soft::stretchedCopies(tw, th, v, c.vertexCount, indices, c.indexCount, &found) &&
            !piecesOf(current_, c, &found)) {
            found.assign(1, c.bounds);
        }
        out->insert(out->end(), found.begin(), found.end());
    }
}

void RetainedFrame::setBandBytes(int bytes) {
    bandBytes = bytes > 0 ? bytes : kBandBytes;
}

int RetainedFrame::bandRows(int width) {
    return std::max(kMinBandRows, bandBytes / std::max(1, width * 4));
}

// r cut into bands of rows, each cut moved down past whatever of `uncut` it would go through.
void RetainedFrame::addBands(const SDL_Rect& r, const std::vector<SDL_Rect>& uncut, std::vector<SDL_Rect>* out) {
    const int rows = bandRows(r.w);
    const int bottom = r.y + r.h;
    for (int y = r.y; y < bottom;) {
        int cut = y + rows;
        if (cut + rows / 2 >= bottom) cut = bottom;  // no thin band at the end
        for (bool moved = true; moved && cut < bottom;) {
            moved = false;
            for (const SDL_Rect& u : uncut) {
                const bool across = u.x < r.x + r.w && u.x + u.w > r.x && u.y < cut && u.y + u.h > cut;
                if (across) {
                    cut = std::min(bottom, u.y + u.h);
                    moved = true;
                }
            }
        }
        out->push_back(SDL_Rect{r.x, y, r.w, cut - y});
        y = cut;
    }
}

// Whether call c sets every pixel of r whatever was there: the clear, an unblended 1:1 copy over all of r.
bool RetainedFrame::setsAll(const DrawCall& c, const SDL_Rect& r) const {
    if (c.kind == DrawCall::kClear) return true;
    if (c.kind != DrawCall::kCopy || c.blend != SDL_BLENDMODE_NONE || c.flip != SDL_FLIP_NONE || !c.clipSafe ||
        c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255) {
        return false;
    }
    const SDL_FRect& d = c.dst;
    if (!(std::fabs(d.x) < 1e6f && std::fabs(d.y) < 1e6f)) return false;
    if (!(d.x < float(current_.w) && d.x + d.w > 0.0f && d.y < float(current_.h) && d.y + d.h > 0.0f)) return false;
    // SDL copies to the whole pixels of the truncated corner.
    const SDL_Rect covered{int(d.x), int(d.y), int(d.w), int(d.h)};
    return contains(covered, r);
}

// The last call that sets every pixel of r (what comes before it cannot show in r), or the number of
// calls when none does.
std::size_t RetainedFrame::coverOf(const SDL_Rect& r) const {
    for (std::size_t k = current_.calls.size(); k > 0; --k) {
        if (setsAll(current_.calls[k - 1], r)) return k - 1;
    }
    return current_.calls.size();
}

std::size_t RetainedFrame::lastCover(const SDL_Rect& r) const {
    const std::size_t i = coverOf(r);
    return i < current_.calls.size() ? i : 0;
}

bool RetainedFrame::redrawSetsAll(const SDL_Rect& r) const {
    return coverOf(r) < current_.calls.size();
}

void RetainedFrame::drawWholeNow(SDL_Renderer* renderer) {
    // Which calls are unchanged is not known now: the kept pixels may no longer match.
    baseCount_ = 0;
    baseWanted_ = 0;
    if (!drawnWhole_) drawWhole(renderer);
}

void RetainedFrame::drawWhole(SDL_Renderer* renderer) {
    const SDL_Rect whole{0, 0, current_.w, current_.h};
    for (std::size_t i = 0; i < current_.calls.size(); ++i) {
        run(renderer, current_, i, nullptr);
        if (i + 1 == baseWanted_ && keeper_ && keeper_(keeperOwner_, whole, false)) {
            baseCount_ = baseWanted_;
            framesSinceBase_ = 0;
        }
    }
    baseWanted_ = 0;
    drawnWhole_ = true;
    damagedShare_ = 1.0;
}

void RetainedFrame::clear() {
    baseCount_ = 0;
    current_ = List{};
    last_ = List{};
    haveLast_ = false;
    drawnWhole_ = false;
}

void RetainedFrame::run(SDL_Renderer* renderer, const List& list, std::size_t index, const SDL_Rect* clip) const {
    const DrawCall& c = list.calls[index];
    const SDL_Vertex* vertices = list.vertices.data() + c.firstVertex;
    const int* indices = list.indices.data() + c.firstIndex;
    if (drawer_ && drawer_(drawerOwner_, c, vertices, indices, clip)) return;
    drawCall(renderer, c, vertices, indices, list.w, list.h, list.framed, clip != nullptr);
}

// `clipped`: under a damage rectangle, where the clear must keep to the clip (SDL's clear ignores it).
void RetainedFrame::drawCall(SDL_Renderer* renderer, const DrawCall& c, const SDL_Vertex* vertices,
                             const int* indices, int w, int h, bool framed, bool clipped) {
    switch (c.kind) {
        case DrawCall::kClear: {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            // A framed output is a part of the target: only it is cleared, the host's backdrop stays.
            const SDL_Rect inside{0, 0, w, h};
            if (framed || clipped) {
                SDL_RenderFillRect(renderer, &inside);
            } else {
                SDL_RenderClear(renderer);
            }
            break;
        }
        case DrawCall::kCopy:
            SDL_SetTextureBlendMode(c.texture, SDL_BlendMode(c.blend));
            SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(c.texture, c.a);
            if (c.flip == SDL_FLIP_NONE) {
                SDL_RenderCopyF(renderer, c.texture, nullptr, &c.dst);
            } else {
                SDL_RenderCopyExF(renderer, c.texture, nullptr, &c.dst, 0.0, nullptr,
                                  SDL_RendererFlip(c.flip));
            }
            break;
        case DrawCall::kGeometry:
            if (c.texture) {
                SDL_SetTextureBlendMode(c.texture, SDL_BlendMode(c.blend));
                SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(c.texture, 255);
            } else {
                SDL_SetRenderDrawBlendMode(renderer, SDL_BlendMode(c.blend));
            }
            SDL_RenderGeometry(renderer, c.texture, vertices, c.vertexCount,
                               c.indexCount > 0 ? indices : nullptr, c.indexCount);
            break;
        case DrawCall::kFill:
            SDL_SetRenderDrawBlendMode(renderer, SDL_BlendMode(c.blend));
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRect(renderer, nullptr);
            break;
    }
}

bool CoverBlend::setUp(const DrawCall& cover, Uint32 pixelFormat) {
    int bpp = 0;
    Uint32 masks[4] = {};
    if (cover.kind != DrawCall::kFill || cover.blend != SDL_BLENDMODE_BLEND ||
        !SDL_PixelFormatEnumToMasks(pixelFormat, &bpp, &masks[0], &masks[1], &masks[2], &masks[3]) ||
        bpp != 32) {
        return false;
    }
    const unsigned a = cover.a;
    const unsigned weighted[4] = {cover.r * a / 255u, cover.g * a / 255u, cover.b * a / 255u, a};
    std::uint16_t keep[4] = {255, 255, 255, 255};  // times 255 over 255: kept as it is
    std::uint8_t add[4] = {0, 0, 0, 0};
    for (int channel = 0; channel < 4; ++channel) {
        if (masks[channel] == 0) continue;  // no alpha: that byte is kept
        int byte = 0;
        while (byte < 4 && masks[channel] != (Uint32(0xFF) << (8 * byte))) ++byte;
        if (byte == 4) return false;  // not a whole byte of a little-endian word
        if constexpr (SDL_BYTEORDER == SDL_BIG_ENDIAN) byte = 3 - byte;
        keep[byte] = std::uint16_t(255u - a);
        add[byte] = std::uint8_t(weighted[channel]);
    }
    std::copy(std::begin(keep), std::end(keep), keep_);
    std::copy(std::begin(add), std::end(add), add_);
    return true;
}

void CoverBlend::apply(const std::uint8_t* from, std::uint8_t* to, std::size_t count) const {
    soft::scaleChannels(from, to, count, keep_, add_);
}

bool PixelBuffer::reserve(std::size_t bytes) {
    if (data_ && bytes <= bytes_) return true;
    release();
    if (bytes == 0) return true;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    void* map = mmap(nullptr, rounded + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map != MAP_FAILED) {
        // Huge pages are taken only where a whole aligned one fits.
        const std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(map) + kHuge - 1) & ~(kHuge - 1);
        madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        // In one call rather than a fault a page (older kernels refuse it: the faults come on first touch).
        madvise(reinterpret_cast<void*>(aligned), rounded, MADV_POPULATE_WRITE);
#endif
        mapping_ = map;
        mapped_ = rounded + kHuge;
        data_ = reinterpret_cast<std::uint8_t*>(aligned);
        bytes_ = bytes;
        return true;
    }
#endif
    data_ = static_cast<std::uint8_t*>(std::malloc(bytes));
    bytes_ = data_ ? bytes : 0;
    return data_ != nullptr;
}

void PixelBuffer::release() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (mapping_) {
        munmap(mapping_, mapped_);
        mapping_ = nullptr;
        mapped_ = 0;
        data_ = nullptr;
    }
#endif
    std::free(data_);
    data_ = nullptr;
    bytes_ = 0;
}

}  // namespace engine
