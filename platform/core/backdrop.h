// The calm picture a host paints beside the game's view on a wide surface (see ViewFrame, view.h): one
// of the game's own pictures scaled to cover the whole surface, softened and dimmed so the eye stays on
// the game. Made once per surface size, never per frame.
//
//   std::vector<std::uint8_t> px = engine::makeBackdrop(w, h, rgba, 1280, 800);   // 1280 * 800 * 4 bytes
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// The name of the picture the hosts take their backdrop from (the title's background).
inline constexpr const char* kBackdropPicture = "mainscreen_bg.png";

// Straight RGBA8 pixels of outW x outH, opaque, top row first: the picture (pictureW x pictureH, RGBA8)
// scaled to cover, centred, blurred and darkened. A picture whose size does not match its bytes gives a
// plain dark surface; an empty output size gives no pixels.
std::vector<std::uint8_t> makeBackdrop(int pictureW, int pictureH, const std::vector<std::uint8_t>& rgba,
                                       int outW, int outH);

}  // namespace engine
