// The view: visible size, origin and scale under each resolution policy, and pixel/point conversion.
#include <gtest/gtest.h>

#include "platform/core/director.h"
#include "platform/core/view.h"

namespace {

using engine::GLView;
using engine::ResolutionPolicy;
using engine::Size;
using engine::Vec2;

// Each view test sets the default frame size, creates a view from it, gives it a design resolution
// and compares the resulting area and scale with worked values. That order matters, and the
// default is shared by the whole process, so tests that change it set 768 x 1024 again at the end.
// The parameter tables hold one screen or one policy per row. The frame tests at the end need no
// view: they check the arithmetic that places a frame inside a surface.
struct FixedCase {
    int w, h;
    float visibleW;
};

class FixedHeightTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedHeightTest, WidthIsTheRoundedUpRatioAndHeightStays1024) {
    const FixedCase c = GetParam();
    GLView::setDefaultFrameSize(c.w, c.h);
    auto view = GLView::create("t");
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::kFixedHeight);
    // The width is w * 1024 / h rounded up: 1440 x 2960 gives 498.16 and so 499, where rounding to
    // the nearest would give 498.
    EXPECT_EQ(view->visibleSize(), Size(c.visibleW, 1024)) << c.w << "x" << c.h;
    EXPECT_EQ(view->visibleOrigin(), Vec2(0, 0));
    // Both axes take the height's scale. At 1440 x 2960 it is 2.890625, and 499 points cover
    // 1442.4 pixels, so rounding up leaves no gap at the side.
    EXPECT_FLOAT_EQ(view->scaleX(), float(c.h) / 1024.0f);
    EXPECT_FLOAT_EQ(view->scaleY(), float(c.h) / 1024.0f);
    GLView::setDefaultFrameSize(768, 1024);
}

INSTANTIATE_TEST_SUITE_P(Screens, FixedHeightTest,
                         ::testing::Values(FixedCase{768, 1024, 768}, FixedCase{1080, 1920, 576},
                                           FixedCase{1440, 2960, 499}, FixedCase{1536, 2048, 768},
                                           FixedCase{720, 1280, 576}, FixedCase{2048, 1536, 1366},
                                           FixedCase{1080, 2400, 461}));

// visible and origin are in design points, viewport is in frame pixels.
struct PolicyCase {
    ResolutionPolicy policy;
    Size visible;
    Vec2 origin;
    float sx, sy;
    Vec2 viewport;
};

class PolicyTest : public ::testing::TestWithParam<PolicyCase> {};

// 768 x 1024 design on a 1080 x 1920 frame.
TEST_P(PolicyTest, VisibleAreaAndScale) {
    const PolicyCase c = GetParam();
    GLView::setDefaultFrameSize(1080, 1920);
    auto view = GLView::create("t");
    view->setDesignResolutionSize(768, 1024, c.policy);
    EXPECT_FLOAT_EQ(view->visibleSize().width, c.visible.width);
    EXPECT_FLOAT_EQ(view->visibleSize().height, c.visible.height);
    EXPECT_FLOAT_EQ(view->visibleOrigin().x, c.origin.x);
    EXPECT_FLOAT_EQ(view->visibleOrigin().y, c.origin.y);
    EXPECT_FLOAT_EQ(view->scaleX(), c.sx);
    EXPECT_FLOAT_EQ(view->scaleY(), c.sy);
    EXPECT_FLOAT_EQ(view->viewportOrigin().x, c.viewport.x);
    EXPECT_FLOAT_EQ(view->viewportOrigin().y, c.viewport.y);
    GLView::setDefaultFrameSize(768, 1024);
}

// The two ratios are 1080 / 768 = 1.40625 and 1920 / 1024 = 1.875. kShowAll takes the smaller:
// 1440 of 1920 pixels are filled, leaving 240 below and above. kNoBorder takes the larger: the
// design is 1440 pixels wide, 180 are cut on each side, and 180 / 1.875 = 96 points is where the
// visible part starts. kFixedWidth rounds 1920 / 1.40625 = 1365.3 up to 1366.
INSTANTIATE_TEST_SUITE_P(
    Policies, PolicyTest,
    ::testing::Values(
        PolicyCase{ResolutionPolicy::kExactFit, {768, 1024}, {0, 0}, 1.40625f, 1.875f, {0, 0}},
        PolicyCase{ResolutionPolicy::kShowAll, {768, 1024}, {0, 0}, 1.40625f, 1.40625f, {0, 240}},
        PolicyCase{ResolutionPolicy::kNoBorder, {576, 1024}, {96, 0}, 1.875f, 1.875f, {-180, 0}},
        PolicyCase{ResolutionPolicy::kFixedHeight, {576, 1024}, {0, 0}, 1.875f, 1.875f, {0, 0}},
        PolicyCase{ResolutionPolicy::kFixedWidth, {768, 1366}, {0, 0}, 1.40625f, 1.40625f, {0, 0}}));

TEST(ViewTest, PixelsTopLeftBecomePointsBottomLeftAndBack) {
    GLView::setDefaultFrameSize(1080, 1920);
    auto view = GLView::create("t");
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::kFixedHeight);
    const struct {
        Vec2 pixels, points;
    } cases[] = {
        {{0, 0}, {0, 1024}}, {{1080, 1920}, {576, 0}}, {{540, 960}, {288, 512}}, {{0, 1920}, {0, 0}}};
    for (const auto& c : cases) {
        // Pixels count down from the top and points up from the bottom, so y is flipped before
        // scaling: (540, 960) becomes 540 / 1.875 = 288 and (1920 - 960) / 1.875 = 512.
        Vec2 p = view->pixelsToPoints(c.pixels);
        EXPECT_NEAR(p.x, c.points.x, 1e-3) << c.pixels.x << "," << c.pixels.y;
        EXPECT_NEAR(p.y, c.points.y, 1e-3) << c.pixels.x << "," << c.pixels.y;
        // Going back from the computed point must return to the starting pixel, which ties the two
        // conversions to each other.
        Vec2 back = view->pointsToPixels(p);
        EXPECT_NEAR(back.x, c.pixels.x, 1e-3);
        EXPECT_NEAR(back.y, c.pixels.y, 1e-3);
    }
    GLView::setDefaultFrameSize(768, 1024);
}

TEST(ViewTest, ShowAllBordersAreOutsideTheDesign) {
    GLView::setDefaultFrameSize(1080, 1920);
    auto view = GLView::create("t");
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::kShowAll);
    // The bottom border starts 240 pixels above the frame's bottom edge.
    Vec2 p = view->pixelsToPoints({0, 1920 - 240});
    EXPECT_NEAR(p.x, 0, 1e-3);
    // Row 1680 is 240 pixels above the bottom edge, the same as the viewport's offset, so it is
    // point 0. Rows further down, inside the border, have negative y.
    EXPECT_NEAR(p.y, 0, 1e-3);
    GLView::setDefaultFrameSize(768, 1024);
}

TEST(ViewTest, BadSizesAreRefusedAndTheViewKeepsWorking) {
    GLView::setDefaultFrameSize(768, 1024);
    auto view = GLView::create("t");
    // A bad frame size, a zero design width and an unknown policy are each ignored as a whole, so
    // the view stays as it was created.
    view->setFrameSize(0, -5);
    view->setDesignResolutionSize(0, 1024, ResolutionPolicy::kFixedHeight);
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy(42));
    EXPECT_EQ(view->frameSize(), Size(768, 1024));
    // Neither design call was accepted, so the policy is still the one a new view starts with.
    EXPECT_EQ(view->policy(), ResolutionPolicy::kExactFit);
    EXPECT_EQ(view->visibleSize(), Size(768, 1024));
}

TEST(ViewTest, ContextAttributesAreKept) {
    engine::ContextAttributes a;
    a.multisamplingCount = 4;
    a.depth = 16;
    GLView::setContextAttributes(a);
    EXPECT_EQ(GLView::contextAttributes().multisamplingCount, 4);
    EXPECT_EQ(GLView::contextAttributes().depth, 16);
    // The attributes are static, so the defaults are put back for the tests that follow.
    GLView::setContextAttributes(engine::ContextAttributes{});
}

}  // namespace

namespace {

// The view's place in a host's surface: wide surfaces get the largest centred 3:4 frame, portrait ones
// keep the whole surface.
TEST(ViewFrameTest, WideSurfacesAreFramedAtThreeToFour) {
    struct Case {
        int w, h;
        engine::ViewFrame want;
    };
    // A wide surface keeps its full height and takes three quarters of that as width: 800 gives
    // 600, and the 680 pixels left over are halved to x = 340. An odd leftover is halved
    // downwards, which is why 769 starts at 0.
    const Case cases[] = {
        {1280, 800, {340, 0, 600, 800, true}},     // a laptop window
        {1920, 1080, {555, 0, 810, 1080, true}},   // a landscape monitor
        {768, 1024, {0, 0, 768, 1024, false}},     // exactly 3:4
        {1080, 1920, {0, 0, 1080, 1920, false}},   // a phone in portrait
        {769, 1024, {0, 0, 768, 1024, true}},      // one pixel wider than 3:4: it goes right
        {770, 1024, {1, 0, 768, 1024, true}},      // two pixels wider: one each side
        {600, 600, {75, 0, 450, 600, true}},       // square
        {1, 1, {0, 0, 1, 1, false}},               // 1:1 rounds to one pixel, never to none
        {0, 800, {0, 0, 0, 0, false}},             // no surface, no frame
        {800, -1, {0, 0, 0, 0, false}},
    };
    for (const Case& c : cases) {
        const engine::ViewFrame f = engine::viewFrameIn(c.w, c.h);
        // Names the surface in the message of any check below that fails.
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(f.x, c.want.x);
        EXPECT_EQ(f.y, c.want.y);
        EXPECT_EQ(f.width, c.want.width);
        EXPECT_EQ(f.height, c.want.height);
        // False also when the frame fills the whole surface, as at 1 x 1, where the rounded width
        // is the surface's own.
        EXPECT_EQ(f.framed, c.want.framed);
    }
}

TEST(ViewFrameTest, ContainsOnlyItsOwnPixels) {
    // The right and bottom edges are exclusive: 340 + 600 = 940 is the first column outside and
    // 800 the first row.
    const engine::ViewFrame f = engine::viewFrameIn(1280, 800);  // x 340..939
    EXPECT_FALSE(f.contains(339, 400));
    EXPECT_TRUE(f.contains(340, 0));
    EXPECT_TRUE(f.contains(939, 799));
    EXPECT_FALSE(f.contains(940, 400));
    EXPECT_FALSE(f.contains(500, 800));
    EXPECT_FALSE(f.contains(500, -1));
}

}  // namespace
