// The library-load hook of the game's native library: the Java VM loads the library, and the game is
// set up before the activity's first native call.
#include <jni.h>

#include "app/game_app.h"
#include "platform/core/host.h"
#include "platform/jni/jni_helper.h"
#include "platform/jni/jni_host_backend.h"

namespace {

// The activity class the bridge calls; its class loader is the one that sees the host's classes from
// any thread.
constexpr const char* kHostClass = "org/marivelt/cpp/AppActivity";

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) return JNI_ERR;

    engine::jni::setJavaVM(vm, env);
    // Without the activity class the thread's own loader stays in use; the bridge then reports each
    // request it cannot make.
    engine::jni::cacheClassLoaderOf(env, kHostClass);
    engine::HostBridge::instance().setBackend(engine::makeJniHostBackend());

    game_native_init(env);
    return JNI_VERSION_1_6;
}
