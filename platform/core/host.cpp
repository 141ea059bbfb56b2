/*
 * Passes the game's host requests to a replaceable backend and reports each outcome to the
 * observers. A request is reported once: as unserved when its lookup fails, otherwise when the
 * call is made. A successful lookup alone reports nothing.
 */
#include "platform/core/host.h"

#include "platform/core/director.h"
#include "platform/core/log.h"

namespace engine {
namespace {

class DesktopHostBackend : public HostBackend {
  public:
    bool findStaticMethod(HostMethod&) override { return true; }
    void callStaticVoidMethod(const HostMethod& method) override {
        log::print("host", "host request: %s", method.name.c_str());
    }
    void release(HostMethod&) override {}
};

// Gives 0 when the Director does not exist, rather than creating it just to read the time.
double now() {
    return Director::isAlive() ? Director::instance().time() : 0.0;
}

}  // namespace

std::unique_ptr<HostBackend> makeDesktopHostBackend() {
    return std::make_unique<DesktopHostBackend>();
}

HostBridge& HostBridge::instance() {
    static HostBridge bridge;
    return bridge;
}

// Desktop by default, so headless runs and the window see every request served and logged.
HostBridge::HostBridge() : backend_(makeDesktopHostBackend()) {}

// The previous backend is destroyed here, so handles it filled in should be released first. Null
// is allowed and makes later lookups fail.
void HostBridge::setBackend(std::unique_ptr<HostBackend> backend) {
    backend_ = std::move(backend);
}

bool HostBridge::findStaticMethod(HostMethod& method, const std::string& classPath, const std::string& name,
                                  const std::string& signature) {
    // Clears handles left from an earlier lookup, so a reused HostMethod carries nothing stale
    // into the backend.
    method = HostMethod{};
    method.classPath = classPath;
    method.name = name;
    method.signature = signature;
    if (!backend_ || !backend_->findStaticMethod(method)) {
        if (!backend_) log::warn("host: no host backend; %s is not served", name.c_str());
        record({now(), name, false});
        return false;
    }
    return true;
}

void HostBridge::callStaticVoidMethod(const HostMethod& method) {
    if (!backend_) {
        record({now(), method.name, false});
        return;
    }
    backend_->callStaticVoidMethod(method);
    // Reported after the backend returns, so observers hear of the request once the call is done.
    record({now(), method.name, true});
}

void HostBridge::record(const HostRequest& request) {
    observers_.notify(&HostObserver::hostRequest, request);
}

void HostBridge::clearRecord() {
    observers_.notify(&HostObserver::hostCleared);
}

void HostBridge::release(HostMethod& method) {
    if (backend_) backend_->release(method);
}

}  // namespace engine
