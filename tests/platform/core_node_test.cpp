// The scene graph: transforms and bounding boxes, draw order and arrival, entering and leaving the
// running scene, ownership, and what visit() draws.
#include <gtest/gtest.h>

#include <cmath>

#include "core_fixture.h"
#include "platform/core/node.h"
#include "platform/core/session_record.h"
#include "platform/core/sprite.h"

namespace {

using engine::Node;
using engine::Ptr;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// Checks the node tree in two ways: by arithmetic on nodes that stand alone, and by running nodes
// in a scene. The first tests read transforms, boxes and child order straight from the nodes, with
// no frame run. NodeSceneTest adds nodes to the running scene of CoreTest, where Tracker counts
// enter and exit calls and TraceCanvas lists what a frame draws. Turned and scaled results are
// compared with a small tolerance, as they carry rounding errors.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3);
    EXPECT_NEAR(r.origin.y, y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

TEST(NodeTransformTest, PositiveRotationTurnsClockwise) {
    Ptr<Node> n = Node::create();
    // With the anchor at the corner the transform is a pure turn about the origin. y points up, so
    // clockwise sends (1, 0) to (0, -1) and (0, 1) to (1, 0).
    n->setAnchorPoint({0, 0});
    n->setRotation(90);
    Vec2 p = n->nodeToParentTransform().apply({1, 0});
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6);
    p = n->nodeToParentTransform().apply({0, 1});
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
}

TEST(NodeTransformTest, DefaultsAndAnchors) {
    Ptr<Node> n = Node::create();
    EXPECT_EQ(n->anchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(n->opacity(), 255);
    EXPECT_TRUE(n->isVisible());
    n->setOpacity(300);
    EXPECT_EQ(n->opacity(), 255);
    n->setOpacity(-4);
    EXPECT_EQ(n->opacity(), 0);
    Ptr<engine::Scene> s = engine::Scene::create();
    EXPECT_EQ(s->anchorPoint(), Vec2(0, 0));
    EXPECT_EQ(s->position(), Vec2(0, 0));
}

// One transform and the box it should give. expected holds the lower left corner and the size in
// the parent's space, and what names the case in a failure.
struct BoxCase {
    const char* what;
    Vec2 anchor;
    float sx, sy, rotation;
    Rect expected;
};

class BoundingBoxTest : public ::testing::TestWithParam<BoxCase> {};

// A 100 x 50 node at (200, 300).
TEST_P(BoundingBoxTest, CoversTheContentInTheParentsSpace) {
    const BoxCase c = GetParam();
    Ptr<Node> n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setPosition(200, 300);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.sx, c.sy);
    n->setRotation(c.rotation);
    SCOPED_TRACE(c.what);
    expectRect(n->boundingBox(), c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
               c.expected.size.height);
}

// A w x h box turned by 45 degrees is (w + h) * sqrt(0.5) wide and high. For 100 x 50 that is
// 106.07, so half is 53.03 and the box starts near (146.97, 246.97).
const float kHalfDiagonal = 150.0f * std::sqrt(0.5f) * 0.5f;

// The scale comes before the turn. In the last case 100 x 50 becomes 200 x 50, then the quarter
// turn makes it 50 x 200 about (200, 300), so the corner is (175, 200). Turning first and then
// doubling x would give 100 x 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundingBoxTest,
    ::testing::Values(BoxCase{"plain", {0.5f, 0.5f}, 1, 1, 0, Rect(150, 275, 100, 50)},
                      BoxCase{"uniform scale", {0.5f, 0.5f}, 2, 2, 0, Rect(100, 250, 200, 100)},
                      BoxCase{"scale x only", {0.5f, 0.5f}, 2, 1, 0, Rect(100, 275, 200, 50)},
                      BoxCase{"half scale", {0.5f, 0.5f}, 0.5f, 0.5f, 0, Rect(175, 287.5f, 50, 25)},
                      BoxCase{"anchor corner", {0, 0}, 1, 1, 0, Rect(200, 300, 100, 50)},
                      BoxCase{"quarter turn", {0.5f, 0.5f}, 1, 1, 90, Rect(175, 250, 50, 100)},
                      // Clockwise about the bottom-left corner: the box hangs below the position.
                      BoxCase{"quarter turn at corner", {0, 0}, 1, 1, 90, Rect(200, 200, 50, 100)},
                      BoxCase{"quarter turn back", {0, 0}, 1, 1, -90, Rect(150, 300, 50, 100)},
                      BoxCase{"half turn", {0.5f, 0.5f}, 1, 1, 180, Rect(150, 275, 100, 50)},
                      BoxCase{"eighth turn",
                              {0.5f, 0.5f},
                              1,
                              1,
                              45,
                              Rect(200 - kHalfDiagonal, 300 - kHalfDiagonal, 2 * kHalfDiagonal,
                                   2 * kHalfDiagonal)},
                      BoxCase{"scaled and turned", {0.5f, 0.5f}, 2, 1, 90, Rect(175, 200, 50, 200)}));

TEST(NodeTransformTest, ConvertToNodeSpaceGoesThroughEveryParent) {
    Ptr<Node> parent = Node::create();
    parent->setAnchorPoint({0, 0});
    parent->setPosition(100, 100);
    parent->setScale(2);
    Ptr<Node> child = Node::create();
    child->setAnchorPoint({0, 0});
    child->setContentSize(Size(20, 20));
    child->setPosition(10, 10);
    parent->addChild(child);
    // Undoes the parent first, (130 - 100) / 2 = 15, then the child's own position, 15 - 10 = 5.
    Vec2 local = child->convertToNodeSpace({130, 130});
    EXPECT_NEAR(local.x, 5, 1e-4);
    EXPECT_NEAR(local.y, 5, 1e-4);
    Vec2 world = child->convertToWorldSpace({5, 5});
    EXPECT_NEAR(world.x, 130, 1e-4);
    EXPECT_NEAR(world.y, 130, 1e-4);

    // A turned parent: the child's x axis points down on screen.
    parent->setScale(1);
    parent->setRotation(90);
    local = child->convertToNodeSpace(child->convertToWorldSpace({3, 7}));
    EXPECT_NEAR(local.x, 3, 1e-4);
    EXPECT_NEAR(local.y, 7, 1e-4);
    // A clockwise quarter turn sends (x, y) to (y, -x), so the child's (10, 10) becomes (10, -10),
    // and the parent's (100, 100) brings it to (110, 90).
    world = child->convertToWorldSpace({0, 0});
    EXPECT_NEAR(world.x, 110, 1e-4);
    EXPECT_NEAR(world.y, 90, 1e-4);
}

// Reads the children straight after a change, with no frame between, so the order must be right by
// the time children() returns.
std::vector<int> tagsInOrder(const Node& n) {
    std::vector<int> tags;
    for (const auto& c : n.children()) tags.push_back(c->tag());
    return tags;
}

TEST(NodeTreeTest, ChildrenSortByZThenArrival) {
    Ptr<Node> root = Node::create();
    root->addChild(Node::create(), 1, 10);
    root->addChild(Node::create(), 0, 11);
    root->addChild(Node::create(), 1, 12);
    root->addChild(Node::create(), -1, 13);
    root->addChild(Node::create(), 0, 14);
    EXPECT_EQ(tagsInOrder(*root), (std::vector<int>{13, 11, 14, 10, 12}));

    // Re-ordering to the same z-order is a new arrival: it goes above its equals.
    root->reorderChild(root->childByTag(11), 0);
    EXPECT_EQ(tagsInOrder(*root), (std::vector<int>{13, 14, 11, 10, 12}));
    root->reorderChild(root->childByTag(10), 1);
    EXPECT_EQ(tagsInOrder(*root), (std::vector<int>{13, 14, 11, 12, 10}));
    // Setting the z-order on the child itself must move it in its parent's list too: 13 goes from
    // the bottom to the top.
    root->childByTag(13)->setLocalZOrder(5);
    EXPECT_EQ(tagsInOrder(*root), (std::vector<int>{14, 11, 12, 10, 13}));
    EXPECT_EQ(root->countNodes(), 6);
}

// An add with no z-order overwrites the 7 with 0 but leaves the tag of 3, so a z-order has to be
// given with the add or set after it.
TEST(NodeTreeTest, AddingWithoutZOrderMeansZeroAndKeepsTheTag) {
    Ptr<Node> root = Node::create(), n = Node::create();
    n->setLocalZOrder(7);
    n->setTag(3);
    root->addChild(n);
    EXPECT_EQ(n->localZOrder(), 0);
    EXPECT_EQ(root->childByTag(3), n.get());
    n->removeFromParent();
    root->addChild(n, 2, 9);
    EXPECT_EQ(n->localZOrder(), 2);
    EXPECT_EQ(n->tag(), 9);
}

TEST(NodeTreeTest, MisuseIsRefusedWithALogLine) {
    engine::log::setEcho(false);
    // Cleared first, so that the final count covers the four refused calls below. A refusal leaves
    // the tree as it was.
    engine::log::clear();
    Ptr<Node> a = Node::create(), b = Node::create();
    a->addChild(b);
    Ptr<Node> other = Node::create();
    other->addChild(b);  // already has a parent
    EXPECT_EQ(b->parent(), a.get());
    a->addChild(nullptr);
    b->addChild(a);  // a cycle
    EXPECT_EQ(a->parent(), nullptr);
    other->reorderChild(b.get(), 3);  // not its child
    EXPECT_EQ(b->localZOrder(), 0);
    EXPECT_GE(engine::sessionRecord().logLines().size(), 4u);
}

TEST(NodeTreeTest, ARemovedNodeStaysValidWhileReferenced) {
    Ptr<Node> parent = Node::create();
    Ptr<Node> child = Node::create();
    parent->addChild(child, 0, 7);
    // One reference is the test's Ptr and the other is the parent's; removal drops the parent's,
    // which leaves 1.
    EXPECT_EQ(child->referenceCount(), 2);
    child->removeFromParent();
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->referenceCount(), 1);
    EXPECT_EQ(parent->childByTag(7), nullptr);
    parent->addChild(child);  // may be added again
    EXPECT_EQ(child->parent(), parent.get());
    parent = nullptr;  // the parent goes; the child lives on without it
    // The link to the parent is cleared as the parent goes, so a child that outlives it holds no
    // dangling pointer.
    EXPECT_EQ(child->parent(), nullptr);
}

class NodeSceneTest : public coretest::CoreTest {};

struct Tracker : Node {
    int enters = 0, exits = 0;
    void onEnter() override {
        Node::onEnter();
        ++enters;
    }
    void onExit() override {
        ++exits;
        Node::onExit();
    }
};

TEST_F(NodeSceneTest, EnterAndExitFollowTheRunningScene) {
    Ptr<Tracker> parent = engine::make<Tracker>();
    Ptr<Tracker> child = engine::make<Tracker>();
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(child->enters, 1);

    Ptr<Tracker> late = engine::make<Tracker>();
    child->addChild(late);  // added to a running parent: enters at once
    EXPECT_TRUE(late->isRunning());

    parent->removeFromParent();
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(child->isRunning());
    EXPECT_FALSE(late->isRunning());
    EXPECT_EQ(child->exits, 1);
    EXPECT_EQ(late->exits, 1);

    scene->addChild(parent);
    scene->removeAllChildren();
    // The subtree goes in and out as one, so child has now entered and left twice, though only its
    // parent was added and removed.
    EXPECT_EQ(child->enters, 2);
    EXPECT_EQ(child->exits, 2);
}

TEST_F(NodeSceneTest, VisitDrawsInOrderAndSkipsHiddenAndOffScreen) {
    coretest::TraceCanvas canvas;
    auto tex = [](const char* name) {
        return engine::Texture::fromPixels(name, 2, 2, std::vector<std::uint8_t>(16, 255));
    };
    Ptr<engine::Sprite> back = engine::Sprite::createWithTexture(tex("back"));
    Ptr<engine::Sprite> front = engine::Sprite::createWithTexture(tex("front"));
    Ptr<engine::Sprite> below = engine::Sprite::createWithTexture(tex("below"));
    Ptr<engine::Sprite> parked = engine::Sprite::createWithTexture(tex("parked"));
    Ptr<engine::Sprite> clear = engine::Sprite::createWithTexture(tex("clear"));
    Ptr<engine::Sprite> hidden = engine::Sprite::createWithTexture(tex("hidden"));
    Ptr<engine::Sprite> hiddenChild = engine::Sprite::createWithTexture(tex("hidden child"));
    Ptr<engine::Sprite> parkedChild = engine::Sprite::createWithTexture(tex("parked child"));
    for (auto* s : {back.get(), front.get(), below.get(), clear.get(), hidden.get()})
        s->setPosition(100, 100);
    parked->setPosition(5000, 5000);
    clear->setOpacity(0);
    hidden->setVisible(false);
    hidden->addChild(hiddenChild);
    // This would be on screen, at about (109, 109), so only the hidden parent keeps it out of the
    // list.
    hiddenChild->setPosition(10, 10);
    // A child of a parked node is drawn where it is (here back on screen).
    parked->addChild(parkedChild);
    // 5000, less 1 for half the parent's size, less 4900 is 99, which is inside the 768 x 1024
    // view although the parent is not.
    parkedChild->setPosition(-4900, -4900);
    // front is added before back, so the drawing order has to come from z: back 1, front 2. below
    // has z -1 under back, which puts it before its own parent.
    scene->addChild(front, 2);
    scene->addChild(back, 1);
    back->addChild(below, -1);
    scene->addChild(parked, 3);
    scene->addChild(clear, 4);
    scene->addChild(hidden, 5);
    director().setCanvas(&canvas);
    frames(1);
    // The Director was given a plain pointer to a local canvas, so it is cleared before the canvas
    // goes out of scope.
    director().setCanvas(nullptr);
    EXPECT_EQ(canvas.frames, 1);
    EXPECT_EQ(canvas.quads, (std::vector<std::string>{"below", "back", "front", "parked child"}));
}

TEST_F(NodeSceneTest, SpriteTintCarriesColourAndOpacity) {
    coretest::TraceCanvas canvas;
    auto s = engine::Sprite::createWithTexture(
        engine::Texture::fromPixels("t", 4, 2, std::vector<std::uint8_t>(32, 255)));
    s->setPosition(10, 20);
    s->setColor({10, 20, 30});
    s->setOpacity(128);
    scene->addChild(s);
    director().setCanvas(&canvas);
    director().drawScene();
    director().setCanvas(nullptr);
    ASSERT_EQ(canvas.tints.size(), 1u);
    // The colour is not multiplied by the opacity: red stays 10 instead of about 5, and the 128
    // travels as alpha.
    EXPECT_EQ(canvas.tints[0].r, 10);
    EXPECT_EQ(canvas.tints[0].b, 30);
    EXPECT_EQ(canvas.tints[0].a, 128);
    ASSERT_EQ(canvas.lastCorners.size(), 4u);
    EXPECT_EQ(canvas.lastCorners[0], Vec2(8, 19));   // bottom left
    EXPECT_EQ(canvas.lastCorners[2], Vec2(12, 21));  // top right
}

}  // namespace
