// The web build has no off-screen renderer: a page's picture is taken by the browser (a test's
// screenshot of the page). The engine's screenshot entry points stay, and say so.
#include "platform/core/log.h"
#include "platform/sdl/screenshot.h"

namespace engine {

bool saveScreenshot(const std::string& pngPath) {
    log::warn("screenshot \"%s\" not written: the web build takes pictures through the browser",
              pngPath.c_str());
    return false;
}

}  // namespace engine
