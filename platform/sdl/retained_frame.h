// RetainedFrame: the draw calls of one frame, kept so that the next frame on the same pixels redraws only
// where it differs. SdlCanvas uses it on software renderers that draw into a surface of their own, where
// SDL blends one pixel at a time and most of a frame is the pixels of the frame before.
//
//   RetainedFrame frame;                        // owned by the canvas, one per renderer target
//   frame.begin(x, y, w, h, framed);            // at the canvas's beginFrame: the output's place
//   frame.add(call) / frame.addGeometry(...);   // each draw, in order; nothing reaches SDL yet
//   frame.draw(renderer);                       // at endFrame: the damage only, or everything
//
// What is compared. A DrawCall holds everything that decides its pixels: the SDL texture and its content
// version (the canvas bumps it on every write to the texture's pixels, so a texture rewritten in place
// is a different call), destination, flip, colour and alpha modulation, blend mode, and for triangle
// batches every vertex and index. Two calls are the same when all of that is.
//
// Damage. The new list is lined up with the last one drawn: the run of equal calls at the start, the run at
// the end, and call by call in between when both middles are as long (otherwise the whole middles differ).
// The damage is the union of the bounds of every call of either list that is not matched by an equal one
// (a triangle batch's bounds are its pieces: its triangles two at a time, a particle's quad, so particles
// strewn far apart damage where they are), kept as a few rectangles apart (those that meet are merged).
// Each damage rectangle is redrawn by drawing, clipped to it, every call that reaches into it, from the
// frame's clear or opaque cover on, so the pixels there are those of a full redraw. SDL's scaled copies
// sample differently under a clip (sdl_clip_test.cpp), and so do textured batches, whose upright quads SDL
// turns into scaled copies: a rectangle that reaches into a scaled copy grows to hold it whole, and one
// that reaches into a piece of a textured batch grows to hold that piece.
//
// Bands. Each damage rectangle is drawn a band of rows at a time (about 512 KiB of output each), every
// call that reaches into the band drawn clipped to it, so the rows stay in the cache from the first call
// to the last. A band's edge never goes through a scaled copy or a stretched copy SDL makes of a
// textured batch's upright quad (those SDL draws differently when cut); anything else comes out the same
// under any clip.
//
// Kept pixels. Where the canvas can reach the target's pixels (setKeeper), a frame whose first calls
// are the last frame's (the background and what stands still on it) and whose damage is large has the
// pixels those calls leave copied aside once, when it is drawn whole; while those calls stay the same,
// each damage rectangle starts from that copy instead of drawing them again. A change among them drops
// the copy.
//
// Dropped. The whole frame is drawn (and kept as usual) on the first frame, when the output's size,
// place or framing changes, when forget() was called (the target's pixels were replaced, the surface may
// be lost), when the damage covers most of the output, and from the point where the canvas asks for it
// (drawWholeNow). With no damage nothing is drawn: the target keeps the last frame's pixels.
//
// Cover. A frame that ends in a blended fill of the whole output (the fade's cover, its alpha new on every
// frame) would be damaged all over. Where the canvas can lay that fill over the output itself
// (setCoverApart), draw() leaves it out: the target keeps the frame beneath it, the next frame is lined
// up with that one and redraws only its own damage, and the canvas lays cover() over the pixels it shows
// with CoverBlend, to the bytes SDL's fill gives.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine {

// One SDL draw request, as the canvas would make it.
struct DrawCall {
    enum Kind : std::uint8_t { kClear, kCopy, kGeometry, kFill };
    Kind kind = kClear;
    std::uint8_t flip = SDL_FLIP_NONE;  // kCopy
    std::uint8_t blend = SDL_BLENDMODE_NONE;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;  // colour and alpha modulation, or fill colour
    SDL_Texture* texture = nullptr;
    std::uint64_t version = 0;  // the texture's content version when the call was made
    SDL_FRect dst{};            // kCopy
    int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;  // kGeometry, in the frame's pools
    SDL_Rect bounds{};     // every output pixel the call may touch; set by RetainedFrame
    bool clipSafe = true;  // set by RetainedFrame
};

class RetainedFrame {
  public:
    // Opens the next frame's list for an output of w x h pixels at (x, y) of the renderer's target (the
    // viewport); `framed`: the output is a part of the target, so the clear fills the viewport instead of
    // the whole target.
    void begin(int x, int y, int w, int h, bool framed);
    // Appends a call (not kGeometry). Returns its index.
    std::size_t add(const DrawCall& call);
    // Appends a triangle batch; `indices` may be null (vertices taken in threes).
    std::size_t addGeometry(DrawCall call, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                            int indexCount);
    // Draws the open frame where it differs from the one drawn before it (or whole, see Dropped), then
    // keeps it as the frame to compare the next one with. Plans first if plan() was not called.
    void draw(SDL_Renderer* renderer);
    // Whether a closing cover is left to the caller (see Cover); taken at the next plan().
    void setCoverApart(bool on) { coverApart_ = on; }
    // Works out what draw() will do: takes the cover off (if apart) and finds the damage. Once a frame.
    void plan();
    // After plan(): draw() draws the whole frame (false when it was drawn whole already, or when it
    // draws only plannedRects(), possibly none).
    bool plansWhole() const { return planWhole_; }
    const std::vector<SDL_Rect>& plannedRects() const { return rects_; }
    // Whether redrawing r in the open frame sets every pixel of it, whatever the target held there (the
    // redraw begins with the clear or an opaque copy over all of r), so those pixels need not be right.
    bool redrawSetsAll(const SDL_Rect& r) const;
    // The cover taken off the frame planned or drawn last; null if it had none (or it was not apart).
    const DrawCall* cover() const { return hasCover_ ? &cover_ : nullptr; }
    // Draws the open frame whole now; the calls added after are drawn as they come (drawNow) and the frame
    // is kept as usual. For a texture about to be rewritten or destroyed while a call of the frame uses it.
    void drawWholeNow(SDL_Renderer* renderer);
    // Draws one call of the open frame unclipped (the calls added after drawWholeNow).
    void drawNow(SDL_Renderer* renderer, std::size_t index) const { run(renderer, current_, index, nullptr); }
    // Draws a call straight away, on a renderer that retains nothing: `vertices` and `indices` are the
    // batch's own, w x h and `framed` as for begin(); `clipped` as when redrawing a damage rectangle.
    static void drawCall(SDL_Renderer* renderer, const DrawCall& call, const SDL_Vertex* vertices,
                         const int* indices, int w, int h, bool framed, bool clipped);
    // Who may draw a call instead of SDL (the canvas's own software drawing, soft_raster.h): it gets each
    // call first with the damage rectangle being redrawn (null: unclipped) and returns false to leave
    // it to SDL.
    using Drawer = bool (*)(void* owner, const DrawCall& call, const SDL_Vertex* vertices, const int* indices,
                            const SDL_Rect* clip);
    void setDrawer(Drawer drawer, void* owner) {
        drawer_ = drawer;
        drawerOwner_ = owner;
    }
    // Who may keep the target's pixels (the canvas, where it can reach them): `restore` false copies the
    // pixels of r aside, true puts them back; false when it cannot. With one, the pixels the unchanged
    // calls at the start of a frame leave are kept, and a damage rectangle starts from them instead of
    // drawing those calls again (see Kept pixels above).
    using Keeper = bool (*)(void* owner, const SDL_Rect& r, bool restore);
    void setKeeper(Keeper keeper, void* owner) {
        keeper_ = keeper;
        keeperOwner_ = owner;
        baseCount_ = 0;
    }
    bool drawnWhole() const { return drawnWhole_; }
    // The next frame is drawn whole: the target no longer holds the last one.
    void forget() { haveLast_ = false; }
    // The share of the output the last draw() redrew: 0 (nothing changed) to 1 (drawn whole).
    double damagedShare() const { return damagedShare_; }
    // Frees the kept lists (a canvas that stops retaining).
    void clear();
    // How many bytes of output rows a band of damage holds (see Bands); 0: the default, 512 KiB, which
    // suits a core's cache of that size or more. For every retained frame of the process.
    static void setBandBytes(int bytes);

  private:
    struct List {
        std::vector<DrawCall> calls;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        int x = 0, y = 0, w = 0, h = 0;
        bool framed = false;
    };

    void finish(DrawCall& call) const;
    static bool same(const List& a, std::size_t i, const List& b, std::size_t j);
    // The rectangles to redraw; false when the frame is to be drawn whole.
    // The calls that are the last frame's: the first `head`, and those in [from, to) that start with the
    // last cover of the whole output.
    struct Unchanged {
        std::size_t head = 0, from = 0, to = 0;
    };
    bool damage(std::vector<SDL_Rect>* rects, Unchanged* unchanged) const;
    double share(const std::vector<SDL_Rect>& rects) const;
    void drawDamage(SDL_Renderer* renderer, const std::vector<SDL_Rect>& rects);
    void gatherUncut(std::vector<SDL_Rect>* out) const;
    static int bandRows(int width);
    static void addBands(const SDL_Rect& r, const std::vector<SDL_Rect>& uncut, std::vector<SDL_Rect>* out);
    void addDamage(std::vector<SDL_Rect>* rects, const SDL_Rect& r) const;
    void addCallDamage(std::vector<SDL_Rect>* rects, const List& list, std::size_t index) const;
    static bool piecesOf(const List& list, const DrawCall& call, std::vector<SDL_Rect>* out);
    bool growOver(std::vector<SDL_Rect>* rects, const SDL_Rect& whole) const;
    void growOverUnsafe(std::vector<SDL_Rect>* rects) const;
    bool setsAll(const DrawCall& c, const SDL_Rect& r) const;
    std::size_t coverOf(const SDL_Rect& r) const;
    // coverOf, or 0 (the first call) when no call sets every pixel of r.
    std::size_t lastCover(const SDL_Rect& r) const;
    void drawWhole(SDL_Renderer* renderer);
    // `clip`: the damage rectangle being redrawn, or null.
    void run(SDL_Renderer* renderer, const List& list, std::size_t index, const SDL_Rect* clip) const;

    List current_, last_;
    std::vector<SDL_Rect> rects_;  // planned damage
    // While the damage is worked out: a batch's pieces, and all that a rectangle may not cut.
    mutable std::vector<SDL_Rect> piecesScratch_, wholeScratch_;
    // While the damage is drawn: its bands, and what they may not cut.
    std::vector<SDL_Rect> bandScratch_, uncutScratch_;
    DrawCall cover_;
    bool coverApart_ = false, hasCover_ = false, planned_ = false, planWhole_ = false;
    bool haveLast_ = false;
    bool drawnWhole_ = false;
    double damagedShare_ = 1.0;
    Drawer drawer_ = nullptr;
    void* drawerOwner_ = nullptr;
    Keeper keeper_ = nullptr;
    void* keeperOwner_ = nullptr;
    std::size_t baseCount_ = 0;   // the kept pixels are those of this many calls at the start (0: none)
    std::size_t baseWanted_ = 0;  // the next whole draw keeps the pixels after this many calls
    long framesSinceBase_ = 1L << 20;
};

// The blend of SDL's software renderer for a fill with SDL_BLENDMODE_BLEND, done over many pixels at once:
// the colour is weighted by its alpha first, then every channel c (alpha too) becomes
// c * (255 - a) / 255 + weighted, each product cut to an integer as SDL cuts it. For 32-bit formats of
// 8-bit channels; a byte that is no channel (the X of XRGB) is kept.
class CoverBlend {
  public:
    // False (and nothing to apply) for other pixel formats or a fill that is not a blended one.
    bool setUp(const DrawCall& cover, Uint32 pixelFormat);
    // `count` pixels of `from` covered into `to` (may be the same pixels).
    void apply(const std::uint8_t* from, std::uint8_t* to, std::size_t count) const;

  private:
    // Per byte of a pixel: what the byte is multiplied by, and what is added after the division.
    std::uint16_t keep_[4]{};
    std::uint8_t add_[4]{};
};

// A frame's worth of pixels the canvas keeps apart (the frame beneath a cover). Where the system has
// huge pages it asks for them: a new 3 MB buffer of small pages costs the drawing thread some 3 ms of
// page faults on first touch, a blip in the very frame a fade starts.
class PixelBuffer {
  public:
    PixelBuffer() = default;
    ~PixelBuffer() { release(); }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    // At least `bytes` bytes, their content undefined when newly made; false (and empty) if there is no
    // memory for them.
    bool reserve(std::size_t bytes);
    void release();
    std::uint8_t* data() const { return data_; }
    bool empty() const { return data_ == nullptr; }

  private:
    std::uint8_t* data_ = nullptr;
    std::size_t bytes_ = 0;
    void* mapping_ = nullptr;
    std::size_t mapped_ = 0;
};

}  // namespace engine
