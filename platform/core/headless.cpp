/*
 * Plays the part of a device for an Application: it sets the view size, launches the app, steps
 * the Director by a fixed time and passes input to its dispatcher. Input calls run the game's
 * callbacks at once, while game time advances only in frames().
 */
#include "platform/core/headless.h"

#include "platform/core/director.h"
#include "platform/core/view.h"

namespace engine {

HeadlessDriver::HeadlessDriver(int widthPixels, int heightPixels)
    : width_(widthPixels), height_(heightPixels) {
    GLView::setDefaultFrameSize(widthPixels, heightPixels);
}

bool HeadlessDriver::launch(Application& app) {
    // Set again because the default is shared: another driver built since the constructor ran
    // would have replaced it.
    GLView::setDefaultFrameSize(width_, height_);
    app.initContextAttributes();
    return app.launch();
}

void HeadlessDriver::frames(int count) {
    for (int i = 0; i < count; ++i) Director::instance().mainLoop(kStep);
}

void HeadlessDriver::touchDown(Vec2 pixels) {
    Director::instance().events().touchBegan(0, pixels);
}
void HeadlessDriver::touchMove(Vec2 pixels) {
    Director::instance().events().touchMoved(0, pixels);
}
void HeadlessDriver::touchUp(Vec2 pixels) {
    Director::instance().events().touchEnded(0, pixels);
}
void HeadlessDriver::touchCancel(Vec2 pixels) {
    Director::instance().events().touchCancelled(0, pixels);
}

void HeadlessDriver::key(int code) {
    EventDispatcher& events = Director::instance().events();
    // No frame runs between press and release.
    events.keyPressed(code);
    events.keyReleased(code);
}

void HeadlessDriver::background() {
    // Comes before enterBackground() so that the claimers hear the cancel while the app is still
    // in the foreground.
    Director::instance().events().cancelActiveTouch();
    if (Application* app = Application::instance()) app->enterBackground();
}

void HeadlessDriver::foreground() {
    if (Application* app = Application::instance()) app->enterForeground();
}

}  // namespace engine
