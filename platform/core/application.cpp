/*
 * Holds the pointer behind Application::instance(): the newest object wins, and destroying an
 * older one leaves it.
 */
#include "platform/core/application.h"

namespace engine {
namespace {
Application* gCurrent = nullptr;
}

Application::Application() {
    gCurrent = this;
}

Application::~Application() {
    if (gCurrent == this) gCurrent = nullptr;
}

Application* Application::instance() {
    return gCurrent;
}

}  // namespace engine
