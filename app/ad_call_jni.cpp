#include "app/ad_call_jni.h"

#include "platform/core/host.h"

namespace {

constexpr const char* kHostClass = "org/marivelt/cpp/AppActivity";

// Fire and forget: the host does what it likes with the request; a host without the method does not
// get it (the lookup has said why).
void request(const char* method_name) {
    engine::HostBridge& bridge = engine::HostBridge::instance();
    engine::HostMethod method;
    if (!bridge.findStaticMethod(method, kHostClass, method_name, "()V")) return;
    bridge.callStaticVoidMethod(method);
    bridge.release(method);
}

}  // namespace

void AdCall_Jni::showFullScreenAd() {
    request("showInterstitial");
}

void AdCall_Jni::MoreGame() {
    request("OpenMoreGame");
}

void AdCall_Jni::RateGame() {
    request("openRateGame");
}

void AdCall_Jni::BackButtonClicked() {
    request("BackButtonClicked");
}
