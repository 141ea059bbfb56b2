/*
 * Fills the engine's HostBackend interface with JNI calls, turning the untyped pointers of a
 * HostMethod into JNI types and back. A method is looked up first, then called any number of
 * times, then released, all on one thread, since the env stored by the lookup belongs to that
 * thread.
 */
#include "platform/jni/jni_host_backend.h"

#include <string>

#include "platform/jni/jni_helper.h"

namespace engine {
namespace {

class JniHostBackend : public HostBackend {
  public:
    bool findStaticMethod(HostMethod& method) override {
        jni::StaticMethodInfo info;
        if (!jni::getStaticMethodInfo(info, method.classPath.c_str(), method.name.c_str(),
                                      method.signature.c_str()))
            return false;
        method.env = info.env;
        method.cls = info.cls;
        method.method = info.method;
        return true;
    }

    void callStaticVoidMethod(const HostMethod& method) override {
        auto* env = static_cast<JNIEnv*>(method.env);
        // A method whose pointers are null, as after release, is skipped without a log line.
        if (!env || !method.cls || !method.method) return;
        env->CallStaticVoidMethod(static_cast<jclass>(method.cls), static_cast<jmethodID>(method.method));
        // The host's trouble is not the game's: leaving it pending would make the next JNI call undefined.
        jni::clearPendingException(env, "host method " + method.name + " threw");
    }

    void release(HostMethod& method) override {
        jni::StaticMethodInfo info;
        info.env = static_cast<JNIEnv*>(method.env);
        info.cls = static_cast<jclass>(method.cls);
        jni::release(info);
        // With cls null, a second release deletes nothing.
        method.cls = nullptr;
        method.method = nullptr;
    }
};

}  // namespace

std::unique_ptr<HostBackend> makeJniHostBackend() {
    return std::make_unique<JniHostBackend>();
}

}  // namespace engine
