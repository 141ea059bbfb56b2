// The view: the drawing surface's size in pixels and the design resolution the game lays out in.
//
// The design resolution and a policy decide the visible size (in points) that scenes see and how touch
// pixels become points:
//   kExactFit    the design size stretched to the frame, x and y scaled apart;
//   kNoBorder    one scale, the larger of the two, so the frame is filled and the design is cropped;
//   kShowAll     one scale, the smaller, so all of the design shows, with borders;
//   kFixedHeight one scale, frame height / design height; the design width becomes
//                ceil(frame width / scale), so the frame is filled without border or crop
//                (768 x 1024 at 1080 x 1920 pixels gives 576 x 1024);
//   kFixedWidth  the same with the roles of width and height swapped.
// The visible origin is (0, 0) except with kNoBorder, where it is the cropped margin.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/core/types.h"

namespace engine {

enum class ResolutionPolicy : int {
    kExactFit = 0,
    kNoBorder = 1,
    kShowAll = 2,
    kFixedHeight = 3,
    kFixedWidth = 4
};

struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisamplingCount = 0;
};

// Where the game's view sits in a host's drawing surface (a desktop window, a browser page). The game
// is laid out for phones in portrait: on a surface at most 3:4 wide (3:4 itself, a phone, a tall window)
// the view fills it, as it always has; on a wider one the view is the largest 3:4 rectangle that fits,
// centred, and the host paints the rest itself. Pixels, origin top left.
struct ViewFrame {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool framed = false;  // narrower than the surface: the host paints a backdrop beside it

    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// The view's frame in a surface of surfaceW x surfaceH pixels; an empty frame for an empty surface.
ViewFrame viewFrameIn(int surfaceW, int surfaceH);

class GLView : public Object {
  public:
    // Creates a view of the frame size the host set with setDefaultFrameSize (768 x 1024 by default).
    static Ptr<GLView> create(const std::string& title);
    static void setDefaultFrameSize(int widthPixels, int heightPixels);
    // Asked by the host before it makes its drawing surface.
    static void setContextAttributes(const ContextAttributes& attributes);
    static ContextAttributes contextAttributes();

    const std::string& title() const { return title_; }
    void setFrameSize(int widthPixels, int heightPixels);
    Size frameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size designResolutionSize() const { return design_; }
    ResolutionPolicy policy() const { return policy_; }
    Size visibleSize() const;
    Vec2 visibleOrigin() const;
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Pixels of the frame where the design area starts (non-zero with kShowAll borders).
    Vec2 viewportOrigin() const { return viewport_; }

    // View pixels (origin top left) to points (origin bottom left), and back.
    Vec2 pixelsToPoints(Vec2 pixels) const;
    Vec2 pointsToPixels(Vec2 points) const;
    // Points to the pixels of a drawing surface of outputW x outputH, which may differ from the frame
    // (a window scaled to fit the display, a screenshot of another size, a device-pixel buffer): the frame
    // is stretched onto it. With no view, points are taken as pixels of the output, y flipped.
    static Affine pointsToOutput(const GLView* view, int outputW, int outputH);

  private:
    void recompute();
    std::string title_;
    Size frame_{768, 1024};
    Size design_{768, 1024};
    ResolutionPolicy policy_ = ResolutionPolicy::kExactFit;
    Size designShown_{768, 1024};  // design size after the policy adjusted it
    float scaleX_ = 1, scaleY_ = 1;
    Vec2 viewport_;
};

}  // namespace engine
