// The headless host: drives an Application without a window, in fixed steps of 1/60 s, with input fed
// through the same dispatcher a device uses. The same input gives the same state, frame by frame.
//
//   HeadlessDriver host(768, 1024);      // view size in pixels
//   host.launch(app);                    // context attributes, then launch()
//   host.touchDown({100, 900}); host.frames(1); host.touchUp({100, 900});
//   host.frames(60);
#pragma once

#include "platform/core/application.h"
#include "platform/core/types.h"

namespace engine {

class HeadlessDriver {
  public:
    static constexpr float kStep = 1.0f / 60.0f;

    HeadlessDriver(int widthPixels, int heightPixels);
    // Sets the default frame size, asks the app for its context attributes, then launches it.
    bool launch(Application& app);

    void frames(int count);
    // Touch input in view pixels (origin top left); one finger, id 0.
    void touchDown(Vec2 pixels);
    void touchMove(Vec2 pixels);
    void touchUp(Vec2 pixels);
    void touchCancel(Vec2 pixels);
    // Pressed then released.
    void key(int code);
    // A finger still down is cancelled first, as a device does when the app loses the foreground.
    void background();
    void foreground();

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    int width_, height_;
};

}  // namespace engine
