// Particle systems as nodes: emission over time, finishing and removing themselves, radius mode, parent
// space, scale, drawing in one batch, and determinism under a seed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/session_record.h"
#include "platform/core/texture.h"
#include "platform/particles/particle_system.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Runs particle systems both inside a scene driven by the Director and on their own through
// update, then checks counts, positions, lifetime and the triangles they draw. Time advances in
// fixed steps, so a number of frames converts directly into seconds and into an expected particle
// count. Drawing goes to a canvas that records the batches instead of painting them. The fixture
// reseeds the random source and enters a fresh scene before each test, so particles do not depend
// on which tests ran earlier.
const std::string kData = std::string(SALON_TEST_DATA) + "/particles";
// Sixty steps make one second; the frame counts in the tests are chosen against the durations and
// lifespans of the fixtures.
constexpr float kFrame = 1.0f / 60.0f;

// One recorded triangle batch. Vertices and indices are copied because the system reuses its
// buffers and would overwrite them at the next draw.
struct DrawCall {
    const Texture* texture;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    // The caller's buffer address, kept to compare one draw with the next; the data itself is read
    // from the copy above.
    const Vertex* vertexPointer;
    BlendMode blend;
};

// A canvas that keeps triangle batches and ignores the other drawing calls, so an empty list means
// that no batch was submitted.
class RecordingCanvas : public Canvas {
  public:
    void beginFrame() override {}
    void drawQuad(const Texture&, const Vec2[4], Color4) override {}
    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, BlendMode blend) override {
        calls.push_back({texture, std::vector<Vertex>(vertices, vertices + vertexCount),
                         std::vector<int>(indices, indices + indexCount), vertices, blend});
    }
    void fill(Color4) override {}
    void endFrame() override {}
    // A screen of 768 by 1024 points; the parked emitter test places its system far outside it.
    Rect visibleRect() const override { return Rect(0, 0, 768, 1024); }
    std::vector<DrawCall> calls;
};

class ParticleSystemTest : public ::testing::Test {
  protected:
    // The scene is started last, after the paths, the seed and the log are in place.
    void SetUp() override {
        savedPaths_ = resources::searchPaths();
        log::setEcho(false);
        Director::instance().reset();
        ParticleSystem::purgeCachedDefinitions();
        resources::setSearchPaths({kData});
        random().seed(5);
        log::clear();
        scene = Scene::create();
        Director::instance().runWithScene(scene);
        run(1);  // the scene is entered and a first frame has passed
    }
    // The fixture lets go of its scene first, so its reference does not keep the tree alive while
    // the Director is reset.
    void TearDown() override {
        scene.reset();
        Director::instance().reset();
        ParticleSystem::purgeCachedDefinitions();
        resources::setSearchPaths(savedPaths_);
        log::setEcho(true);
    }

    std::vector<std::string> savedPaths_;

    // Drives the whole loop with a fixed step, so the results do not depend on the machine's clock
    // or speed.
    static void run(int frames) {
        for (int i = 0; i < frames; ++i) Director::instance().mainLoop(kFrame);
    }

    // Places a system under the given parent, or under the scene when none is given. The caller
    // shares ownership with the parent, so dropping the returned pointer leaves the tree holding
    // the node.
    Ptr<ParticleSystem> add(const char* file, Vec2 at, Node* parent = nullptr) {
        Ptr<ParticleSystem> ps = ParticleSystem::create(file);
        ps->setPosition(at);
        (parent ? parent : scene.get())->addChild(ps, 100);
        return ps;
    }

    // Looks at direct children and compares addresses without reading through child. It can
    // therefore be asked about a node that has already removed itself and may no longer exist.
    static bool contains(const Node* parent, const Node* child) {
        for (const auto& c : parent->children()) {
            if (c.get() == child) return true;
        }
        return false;
    }

    Ptr<Scene> scene;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndNeverExceedsMaxParticles) {
    struct Case {
        const char* file;
        int frames;
        int expected;  // live particles after that many frames
    };
    // Expected counts are rate times time until the limit is reached: 30 frames are 0.5 s, at 10 a
    // second 5 particles, and 15 frames at 100 a second give 25. At 150 frames, 2.5 s, the 2 s
    // lifespan has passed, so deaths balance births at 20.
    const Case cases[] = {
        {"steady.plist", 30, 5},                               // 20 particles / 2 s: 10 a second
        {"steady.plist", 60, 10},  {"steady.plist", 150, 20},  // full
        {"steady.plist", 300, 20},                             // steady state: one is born as one dies
        {"rated.plist", 60, 5},                                // an explicit emission rate
        {"burst.plist", 15, 25},                               // 100 a second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " after " + std::to_string(c.frames) + " frames");
        Ptr<ParticleSystem> ps = ParticleSystem::create(c.file);
        // These systems have no parent and are stepped by hand, so removal on finishing plays no
        // part in the counts.
        ps->setAutoRemoveOnFinish(false);
        int most = 0;
        for (int i = 0; i < c.frames; ++i) {
            ps->update(kFrame);
            // The peak is taken after each step, since a brief overshoot would be invisible in the
            // final count.
            most = std::max(most, ps->particleCount());
        }
        // Adding 1/60 repeatedly is not exact, so a birth due right at the end may fall on either
        // side of the last frame.
        EXPECT_NEAR(ps->particleCount(), c.expected, 1);
        EXPECT_LE(most, ps->totalParticles());
    }
}

TEST_F(ParticleSystemTest, StartsEmittingFromCreationInTheFrameLoop) {
    Ptr<ParticleSystem> ps = add("steady.plist", Vec2(100, 100));
    EXPECT_TRUE(ps->isActive());
    // No start call is made: being created and added to a running scene is enough.
    run(60);
    EXPECT_NEAR(ps->particleCount(), 10, 1);
}

TEST_F(ParticleSystemTest, ALongFrameDoesNotBurst) {
    Ptr<ParticleSystem> ps = ParticleSystem::create("steady.plist");
    // The step is cut to kMaxStep. Taken in full, 5 s at 10 a second would make 50 births due at
    // once and fill the system in a single frame.
    ps->update(5.0f);                   // back from the background
    EXPECT_EQ(ps->particleCount(), 1);  // 0.1 s of 10 a second
    EXPECT_FLOAT_EQ(ps->elapsed(), ParticleSystem::kMaxStep);
}

TEST_F(ParticleSystemTest, FiniteBurstEndsAndRemovesItselfInfiniteOneStays) {
    Ptr<ParticleSystem> burst = add("burst.plist", Vec2(200, 200));
    Ptr<ParticleSystem> forever = add("steady.plist", Vec2(300, 200));
    // A burst nobody keeps a reference to, as the game leaves them: the scene holds the only one.
    Node* orphan = add("burst.plist", Vec2(400, 200)).get();
    ASSERT_TRUE(contains(scene.get(), orphan));

    // 20 frames are 0.33 s, still within the burst's 0.5 s of emission.
    run(20);
    EXPECT_TRUE(burst->isActive());
    run(20);  // past 0.5 s
    EXPECT_FALSE(burst->isActive());
    // At 0.67 s emission has ended but the youngest particles are still alive, so the system has
    // to stay in the scene until they die.
    EXPECT_GT(burst->particleCount(), 0);
    EXPECT_TRUE(contains(scene.get(), burst.get()));

    // 80 frames in total are 1.33 s. The last particle is born at about 0.5 s and lives 0.5 s, so
    // none is left after about 1 s.
    run(40);  // the last particles have died (0.5 s each)
    EXPECT_EQ(burst->particleCount(), 0);
    EXPECT_EQ(burst->parent(), nullptr);
    EXPECT_FALSE(contains(scene.get(), burst.get()));
    EXPECT_FALSE(contains(scene.get(), orphan));
    EXPECT_FALSE(burst->isRunning());
    // The member that still refers to it holds a usable node.
    burst->setPosition(10, 10);
    EXPECT_EQ(burst->particleCount(), 0);

    run(300);
    EXPECT_TRUE(contains(scene.get(), forever.get()));
    EXPECT_TRUE(forever->isActive());
    EXPECT_EQ(forever->particleCount(), 20);
    // The endless system is the sole child left, so both bursts have gone and left nothing behind.
    EXPECT_EQ(scene->children().size(), 1u);
}

TEST_F(ParticleSystemTest, StoppedOrKeptSystems) {
    Ptr<ParticleSystem> kept = add("burst.plist", Vec2(200, 200));
    kept->setAutoRemoveOnFinish(false);
    Ptr<ParticleSystem> stopped = add("steady.plist", Vec2(300, 200));
    run(30);
    stopped->stopSystem();
    // 2.5 s outlasts the 2 s lifespan, so the stopped system loses its last particle and removes
    // itself. The burst is also finished by then but stays, because automatic removal is off.
    run(150);
    EXPECT_TRUE(contains(scene.get(), kept.get()));
    EXPECT_FALSE(contains(scene.get(), stopped.get()));
    // A finished system can be started again. 10 frames later, at 0.17 s, it is still inside its
    // 0.5 s of emission.
    kept->resetSystem();
    EXPECT_TRUE(kept->isActive());
    run(10);
    EXPECT_GT(kept->particleCount(), 0);
}

TEST_F(ParticleSystemTest, BrokenDefinitionGivesAnEmptySystemThatRemovesItself) {
    for (const char* file : {"malformed.plist", "no_such_effect.plist"}) {
        SCOPED_TRACE(file);
        log::clear();
        // create returns a node even for an unusable file, so callers can position and add it
        // without checking first.
        Ptr<ParticleSystem> ps = add(file, Vec2(100, 100));
        EXPECT_FALSE(ps->isValid());
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(engine::sessionRecord().logLines().size(), 1u);
        run(5);
        EXPECT_EQ(ps->particleCount(), 0);
        // An empty system counts as finished, so the usual automatic removal takes it out within a
        // few frames.
        EXPECT_EQ(ps->parent(), nullptr);
        RecordingCanvas canvas;
        ps->draw(canvas, Affine::identity());
        // With no particles there must be no draw call at all, not a batch of length zero.
        EXPECT_TRUE(canvas.calls.empty());
    }
}

// Every float of a definition at or past the edge of float's range (infinite colours and variances meet
// as inf - inf): the system still emits, moves and draws without an undefined conversion on the way.
TEST_F(ParticleSystemTest, ExtremeFiguresInEveryFieldStillEmitAndDraw) {
    std::ifstream in(kData + "/steady.plist");
    const std::string steady((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(steady.empty());
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("particles_extreme_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The fixture folder stays as the second path so that the picture named in the copied
    // definition can still be found.
    resources::setSearchPaths({dir.string(), kData});
    // The count, the lifespan and the duration stay sane, so particles are emitted at all.
    const std::regex value("(<key>(\\w+)</key>\\s*<real>)[^<]*(</real>)");
    // The largest float is about 3.4028e38: 1e39 lies beyond it and 3.4e38 just inside, with both
    // signs tried. 1e-45 rounds to the smallest value above zero that a float can hold.
    for (const char* figure : {"1e39", "-1e39", "3.4e38", "-3.4e38", "1e-45"}) {
        SCOPED_TRACE(figure);
        std::string text;
        // Marks how far the original text has been copied. Each pass appends the gap since the
        // last match, then the match itself, either unchanged or with the figure placed between
        // its opening and closing tags.
        auto last = steady.cbegin();
        for (std::sregex_iterator m(steady.begin(), steady.end(), value), end; m != end; ++m) {
            const std::string key = (*m)[2];
            const bool keep = key == "maxParticles" || key == "particleLifespan" || key == "duration";
            text.append(last, (*m)[0].first)
                .append(keep ? (*m)[0].str() : (*m)[1].str() + figure + (*m)[3].str());
            last = (*m)[0].second;
        }
        // The loop stops at the last match, so the closing tags after it still have to be copied.
        text.append(last, steady.cend());
        // Added after the replacement, or the figure would overwrite it too. At 600 a second, 10
        // frames make 100 births due, so the system is sure to have particles to move and draw.
        text.insert(text.find("</dict>"), "<key>emissionRate</key><real>600</real>");
        // Each figure gets its own file name; under a shared name the definition cache would
        // return the first one again.
        const std::string file = std::string("extreme") + figure + ".plist";
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is loaded.
        std::ofstream(dir / file) << text;

        Ptr<ParticleSystem> ps = add(file.c_str(), Vec2(100, 100));
        ASSERT_TRUE(ps->isValid());
        run(10);
        EXPECT_GT(ps->particleCount(), 0);
        EXPECT_LE(ps->particleCount(), ps->totalParticles());
        RecordingCanvas canvas;
        ps->draw(canvas, Affine::identity());
        ps->removeFromParent();
    }
    fs::remove_all(dir);
}

TEST_F(ParticleSystemTest, RadiusModePlacesParticlesOnTheCircle) {
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        Ptr<ParticleSystem> ps = add("radius.plist", Vec2(100, 200));
        ps->setScale(scale);
        // 45 frames are 0.75 s, about 7 particles at 10 a second, which leaves a margin over the 5
        // required below.
        run(45);
        std::vector<Vec2> at = ps->particlePositions();
        ASSERT_GE(at.size(), 5u);
        // Positions are rounded to whole points, so particles that sit nearly on top of each other
        // count as one.
        std::set<std::pair<int, int>> distinct;
        for (Vec2 p : at) {
            // The fixture has the same minimum and maximum radius, 40, so particles neither spiral
            // in nor out: the distance is 40 at full scale and 20 at half.
            EXPECT_NEAR(p.distance(Vec2(100, 200)), 40.0f * scale, 0.01f);
            distinct.insert({int(std::lround(p.x)), int(std::lround(p.y))});
        }
        EXPECT_GT(distinct.size(), at.size() / 2);  // spread round the circle, not in one spot
        ps->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, MovingTheEmitterDoesNotDragLiveParticles) {
    Ptr<Node> layer = Node::create();
    layer->setPosition(50, 0);
    scene->addChild(layer);
    Ptr<ParticleSystem> ps = add("rising.plist", Vec2(100, 100), layer.get());
    run(30);
    std::vector<Vec2> before = ps->particlePositions();
    ASSERT_GE(before.size(), 5u);
    // Positions are given in the parent's space. The layer's offset of 50 does not show: x is 100
    // and not 150.
    for (Vec2 p : before) EXPECT_NEAR(p.x, 100, 0.01f);

    ps->setPosition(300, 100);
    run(30);
    // Sorts the particles by where they were born: x = 100 before the move, x = 300 after it.
    int old = 0, fresh = 0;
    for (Vec2 p : ps->particlePositions()) {
        if (std::fabs(p.x - 100) < 0.01f) ++old;
        if (std::fabs(p.x - 300) < 0.01f) ++fresh;
    }
    // One second has passed in total, well within the 3 s lifespan, so the earlier particles must
    // all still be there.
    EXPECT_EQ(old, int(before.size()));  // none died (3 s), none moved sideways
    EXPECT_GT(fresh, 0);
    EXPECT_EQ(old + fresh, ps->particleCount());

    // The parent carries them: moving the layer moves every particle on screen.
    RecordingCanvas canvas;
    layer->setPosition(150, 0);
    // The parent's transform goes on the left: a point passes from the system to the layer first
    // and then to the world.
    Affine toWorld = layer->nodeToWorldTransform() * ps->nodeToParentTransform();
    ps->draw(canvas, toWorld);
    ASSERT_EQ(canvas.calls.size(), 1u);
    const auto& v = canvas.calls[0].vertices;
    for (std::size_t q = 0; q < v.size() / 4; ++q) {
        // Corners 0 and 2 are opposite, so their midpoint is the particle's centre. With the layer
        // now at 150, the columns at 100 and 300 appear at 250 and 450.
        float cx = (v[q * 4].position.x + v[q * 4 + 2].position.x) * 0.5f;
        EXPECT_TRUE(std::fabs(cx - 250) < 0.01f || std::fabs(cx - 450) < 0.01f) << cx;
    }
}

TEST_F(ParticleSystemTest, ScaleAppliesToSpeedAndSize) {
    Ptr<ParticleSystem> normal = add("rising.plist", Vec2(100, 100));
    Ptr<ParticleSystem> big = add("rising.plist", Vec2(300, 100));
    big->setScale(2.0f);
    run(31);
    std::vector<Vec2> a = normal->particlePositions(), b = big->particlePositions();
    // Scale must not change the emission rate, so both systems hold the same number of particles.
    ASSERT_EQ(a.size(), b.size());
    float highest = 0, highestBig = 0;
    for (Vec2 p : a) highest = std::max(highest, p.y - 100);
    for (Vec2 p : b) highestBig = std::max(highestBig, p.y - 100);
    // 31 frames are 0.517 s, so the oldest particle can have risen at most 51.7 points at 100 a
    // second.
    EXPECT_GT(highest, 40.0f);  // 100 points a second for about half a second
    EXPECT_LT(highest, 52.0f);
    EXPECT_NEAR(highestBig, 2 * highest, 0.01f);

    RecordingCanvas canvas;
    big->draw(canvas, scene->nodeToWorldTransform() * big->nodeToParentTransform());
    ASSERT_EQ(canvas.calls.size(), 1u);
    const auto& v = canvas.calls[0].vertices;
    // Corners 0 and 1 span the width of the quad.
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 16.0f, 0.01f);  // 8 points, doubled
}

TEST_F(ParticleSystemTest, DrawsAllParticlesInOneBatchWithReusedBuffers) {
    Ptr<ParticleSystem> ps = add("steady.plist", Vec2(100, 100));
    run(60);
    RecordingCanvas canvas;
    Affine toWorld = ps->nodeToWorldTransform();
    ps->draw(canvas, toWorld);
    ASSERT_EQ(canvas.calls.size(), 1u);
    // This refers into the list of calls, which may reallocate when the next draw appends, so
    // everything needed from it is read before then.
    const DrawCall& call = canvas.calls[0];
    int n = ps->particleCount();
    EXPECT_EQ(call.vertices.size(), std::size_t(n) * 4);
    EXPECT_EQ(call.indices.size(), std::size_t(n) * 6);
    EXPECT_EQ(call.texture, ps->texture());
    EXPECT_NE(call.texture, nullptr);
    EXPECT_EQ(call.blend, BlendMode::kAlpha);
    // An index at or above n * 4 would reach past the vertices that were passed in, or into data
    // left from an earlier, fuller frame.
    for (int i = 0; i < n * 6; ++i) ASSERT_LT(call.indices[std::size_t(i)], n * 4);
    // An unrotated 8-point quad around the emitter, texture the right way up, colour fading out.
    EXPECT_NEAR(call.vertices[0].position.x, 96, 0.01f);
    EXPECT_NEAR(call.vertices[2].position.y, 104, 0.01f);
    // Corner 0 is at the lower left and corner 2 at the upper right, so v runs from 1 at the
    // bottom to 0 at the top, matching pictures stored top row first.
    EXPECT_EQ(call.vertices[0].uv, Vec2(0, 1));
    EXPECT_EQ(call.vertices[2].uv, Vec2(1, 0));
    EXPECT_EQ(call.vertices[0].color.r, 255);
    // The first particle has already aged, so its alpha has begun to fall while its red is still
    // full.
    EXPECT_LT(call.vertices[0].color.a, 255);

    const Vertex* firstBuffer = call.vertexPointer;
    run(1);
    ps->draw(canvas, toWorld);
    ASSERT_EQ(canvas.calls.size(), 2u);
    // The same address on the next frame shows that drawing did not allocate a new vertex buffer.
    EXPECT_EQ(canvas.calls[1].vertexPointer, firstBuffer);

    Ptr<ParticleSystem> additive = add("embedded_png.plist", Vec2(100, 100));
    Ptr<ParticleSystem> plain = add("untextured.plist", Vec2(100, 100));
    run(10);
    additive->draw(canvas, toWorld);
    plain->draw(canvas, toWorld);
    ASSERT_EQ(canvas.calls.size(), 4u);
    EXPECT_EQ(canvas.calls[2].blend, BlendMode::kAdditive);
    // A missing picture does not hide the particles: the batch is still submitted, with a null
    // texture.
    EXPECT_EQ(canvas.calls[3].texture, nullptr);  // plain coloured quads
}

TEST_F(ParticleSystemTest, ParticlesOfAParkedEmitterStillDraw) {
    // The shower is parked far off screen while its last drops are still falling in view.
    Ptr<ParticleSystem> ps = add("rising.plist", Vec2(100, 100));
    run(30);
    // The emitter now lies far outside the visible rectangle, but particles keep the place where
    // they were born, so skipping the node by its own position would lose them.
    ps->setPosition(5000, 5000);
    RecordingCanvas canvas;
    // Goes through the scene's visit rather than calling draw directly, because a node could be
    // skipped on that path.
    scene->visit(canvas, Affine::identity());
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].vertices.size(), std::size_t(ps->particleCount()) * 4);
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    auto once = [&](std::uint64_t seed) {
        // The seed is set before the system is created, so any random draw during creation or
        // emission repeats as well. The system is stepped alone, so no other node takes numbers in
        // between.
        random().seed(seed);
        Ptr<ParticleSystem> ps = ParticleSystem::create("radius.plist");
        for (int i = 0; i < 40; ++i) ps->update(kFrame);
        return ps->particlePositions();
    };
    std::vector<Vec2> a = once(3), b = once(3), c = once(4);
    ASSERT_FALSE(a.empty());
    // Positions must match exactly, without a tolerance. The second run also has to ignore
    // whatever state the first one left in the random source.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
}  // namespace engine
