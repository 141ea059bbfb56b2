// A running engine for the core tests: a fresh Director with a 768 x 1024 view (one point per pixel,
// y flipped), an empty running scene, quiet logging, and helpers to step frames and touch in points.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/headless.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/session_record.h"
#include "platform/core/texture.h"
#include "platform/core/view.h"

namespace coretest {

constexpr float kStep = engine::HeadlessDriver::kStep;

// Records what the scene graph draws.
class TraceCanvas : public engine::Canvas {
  public:
    void beginFrame() override { ++frames; }
    void drawQuad(const engine::Texture& texture, const engine::Vec2 corners[4],
                  engine::Color4 tint) override {
        quads.push_back(texture.name());
        tints.push_back(tint);
        lastCorners.assign(corners, corners + 4);
    }
    void drawTriangles(const engine::Texture*, const engine::Vertex*, int, const int*, int,
                       engine::BlendMode) override {}
    void fill(engine::Color4 c) override { fills.push_back(c); }
    void endFrame() override {}
    engine::Rect visibleRect() const override { return engine::Rect(0, 0, 768, 1024); }

    int frames = 0;
    std::vector<std::string> quads;
    std::vector<engine::Color4> tints;
    std::vector<engine::Vec2> lastCorners;
    std::vector<engine::Color4> fills;
};

class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::setEcho(false);
        engine::Director::instance().reset();
        engine::log::clear();
        engine::GLView::setDefaultFrameSize(768, 1024);
        auto view = engine::GLView::create("core test");
        view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::kFixedHeight);
        director().setView(view);
        scene = engine::Scene::create();
        director().runWithScene(scene);
    }
    void TearDown() override {
        scene = nullptr;
        engine::Director::instance().reset();
    }

    static engine::Director& director() { return engine::Director::instance(); }
    static engine::EventDispatcher& events() { return director().events(); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) director().mainLoop(kStep);
    }
    // Touches given in points of the scene (this view maps them 1:1 with y flipped).
    static engine::Vec2 px(engine::Vec2 points) { return director().view()->pointsToPixels(points); }
    static void down(engine::Vec2 p, int id = 0) { events().touchBegan(id, px(p)); }
    static void move(engine::Vec2 p, int id = 0) { events().touchMoved(id, px(p)); }
    static void up(engine::Vec2 p, int id = 0) { events().touchEnded(id, px(p)); }
    static void tap(engine::Vec2 p) {
        down(p);
        up(p);
    }
    // Log lines of the engine tag that contain the text.
    static int engineLines(const std::string& text) {
        int n = 0;
        for (const auto& l : engine::sessionRecord().logLines()) {
            if (l.tag == "engine" && l.text.find(text) != std::string::npos) ++n;
        }
        return n;
    }

    engine::Ptr<engine::Scene> scene;
};

// A CoreTest whose resource search path is a fresh folder of its own (`dir`), gone after the test.
class CoreFileTest : public CoreTest {
  protected:
    explicit CoreFileTest(std::string name) : name_(std::move(name)) {}
    void SetUp() override {
        CoreTest::SetUp();
        dir = std::filesystem::path(::testing::TempDir()) / (name_ + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::resources::setSearchPaths({dir.string()});
        engine::log::clear();
    }
    void TearDown() override {
        engine::resources::setSearchPaths({"."});
        std::filesystem::remove_all(dir);
        CoreTest::TearDown();
    }

    std::filesystem::path dir;

  private:
    std::string name_;
};

}  // namespace coretest
