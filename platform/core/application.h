// The application base: what a host (window, headless driver, Android library) calls into.
//
// The game derives one class from Application; constructing it makes it the current instance
// (destroying it clears that). The host calls, on its main thread:
//   initContextAttributes()  before it creates the drawing surface,
//   launch()                 once, when the view can be created,
//   enterBackground()        when the app loses the foreground,
//   enterForeground()        when it comes back.
#pragma once

namespace engine {

class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* instance();

    virtual void initContextAttributes() {}
    virtual bool launch() = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
};

}  // namespace engine
