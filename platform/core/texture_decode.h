// Picture decoding for textures: PNG bytes to straight-alpha RGBA8 (top row first, 4 bytes a pixel), and
// trimming - finding the part of a picture that shows something and keeping only that.
//
// Everything here is a plain function of its arguments: no log lines, no engine state, no file access, so
// the loader's worker threads call it as freely as the main thread. Callers own every buffer they pass in
// and every buffer they get back. Errors come back as a short reason (libspng's wording), for the caller
// to log as it sees fit.
//
// Two decoders. stb_image (Debian's libstb) decodes every file it reads exactly as libspng does, which
// a walk of the file's chunks decides before stb allocates anything; libspng decodes the rest and has the
// last word on any file stb refuses, so which one ran never shows in the pixels, the box or the verdict.
//
// The kept box. Most of the game's pictures lie on a large, mostly transparent common canvas. The box
// kept of a picture is the box around its pixels that are not fully transparent, grown by one pixel on
// every side that has room (so a filtered edge blends towards transparency as it does in the whole
// picture); a fully transparent picture keeps its top-left pixel, so a kept part is never empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/pixel_memory.h"

namespace engine {

// A part of a picture in pixels, from its top-left corner.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelBox&) const = default;
};

// Decodes a PNG held in memory into straight-alpha RGBA8. Returns false (and leaves the outputs alone)
// on any error, with the reason in *error.
bool decodePng(const std::uint8_t* data, std::size_t size, int* width, int* height,
               std::vector<std::uint8_t>* rgba, std::string* error);

// The kept box of a picture (see above). Sizes that do not match the bytes give the whole picture.
PixelBox keptBox(int width, int height, const std::vector<std::uint8_t>& rgba);
PixelBox keptBox(int width, int height, const std::uint8_t* rgba, std::size_t bytes);

// The rows of a picture `width` pixels wide inside `box`, as a picture of their own.
std::vector<std::uint8_t> cropPixels(int width, const std::vector<std::uint8_t>& rgba, const PixelBox& box);
PixelBytes cropPixels(int width, const PixelBytes& rgba, const PixelBox& box);

// The magenta and white checker shown for a picture that cannot be had, in cells of 8 pixels.
PixelBytes checkerPixels(int width, int height);

// Whatever one file gave: the picture (its kept part, or all of it) or the reason it gave none.
struct DecodedPicture {
    bool found = false;    // the file's bytes were read
    bool decoded = false;  // and they made a picture of w x h pixels
    int w = 0, h = 0;
    PixelBox box;     // where `rgba` lies in the picture
    PixelBytes rgba;  // box.width * box.height * 4 bytes
    std::string error;               // why not, when found but not decoded
};

// Decodes a file's bytes into *picture (marking it found), trimmed to its kept box when `trim` is set.
// A palette file (rows in order) is inflated whole, its indices unpacked to a byte a pixel and trimmed on
// them, so only the kept box is ever expanded to RGBA; other files stb decodes whole and the kept box is
// copied out; libspng trims row by row, so clear rows above what the picture shows are never held.
void decodePicture(const std::uint8_t* data, std::size_t size, bool trim, DecodedPicture* picture);

// Whether a PNG is one that stb_image decodes: a plain file (see texture_decode.cpp) of image data small
// enough. Every other file is libspng's, and so is one stb refuses.
bool decodesWithStb(const std::uint8_t* data, std::size_t size);

// The size a PNG's header gives, checked as the decoder checks it; false for anything it refuses.
bool readPngSize(const std::vector<std::uint8_t>& bytes, int* width, int* height);

}  // namespace engine
