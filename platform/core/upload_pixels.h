// Upload pixels: what a canvas that filters linearly hands its device for a picture. Straight-alpha pixels
// keep whatever colour a fully transparent pixel happens to have (often black), and a filtered edge would
// blend that colour in as a dark fringe; the upload gives every fully transparent pixel the mean colour of
// its visible neighbours instead (its alpha stays 0), so an edge blends towards its own colour. Whether
// every pixel is opaque comes out of the same pass, for canvases that skip blending such pictures.
//
// The loader's workers make them right after decoding when the cache is asked to (a canvas that uses them
// is attached; TextureCache::setPreparingUploads), so the main thread's upload is a plain copy;
// Texture::uploadPixels hands them out, or makes them on the spot. Plain functions of their arguments,
// safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/pixel_memory.h"

namespace engine {

struct UploadPixels {
    PixelBytes rgba;      // the texture's kept part, top row first, 4 bytes a pixel
    bool opaque = false;  // every pixel has alpha 255
};

// Gives every fully transparent pixel of `rgba` (`width` x `height`, straight alpha) the mean colour of
// its visible neighbours among the eight around it, in place (visible pixels are only read, so the result
// is that of reading an untouched copy). Returns whether every pixel is opaque. Sizes that do not match
// the bytes leave them alone and return false.
bool bleedTransparentEdges(int width, int height, std::vector<std::uint8_t>& rgba);
bool bleedTransparentEdges(int width, int height, PixelBytes& rgba);

}  // namespace engine
