/*
 * Connects native code to the Java VM and finds host classes and static methods in it. setJavaVM
 * stores the VM and the calling thread's context class loader in state shared by all threads, and
 * has to run first because env() returns null until a VM is stored. A method lookup then runs from
 * getStaticMethodInfo through env(), which attaches the thread if needed, to findClass, which asks
 * the cached loader before FindClass. Exceptions raised on the way are cleared before the next
 * step, as JNI forbids nearly all calls while one is pending.
 */
#include "platform/jni/jni_helper.h"

#include <atomic>
#include <mutex>

#include "platform/core/log.h"

namespace engine::jni {
namespace {

constexpr jint kVersion = JNI_VERSION_1_6;

// Atomic so that env() can read it on any thread without taking the loader mutex.
std::atomic<JavaVM*> g_vm{nullptr};

// The host's class loader (a global reference) and its loadClass method. Written at library load,
// read by lookups; the mutex only guards against a second load racing a lookup.
std::mutex g_loader_mutex;
// Must be a global reference, since a local one is valid only on its own thread and until the
// native call returns.
jobject g_loader = nullptr;
jmethodID g_load_class = nullptr;

// Detaches, at thread exit, a thread that env() attached. Threads the VM attached itself (Java threads,
// the host's rendering thread) are left alone.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

// FindClass takes org/example/Host while ClassLoader.loadClass takes org.example.Host, so the
// slashes become dots.
std::string dotted(const char* classPath) {
    std::string name(classPath);
    for (char& c : name)
        if (c == '/') c = '.';
    return name;
}

// Replaces the cached loader; takes a local reference and keeps a global one.
void storeLoader(JNIEnv* env, jobject loader) {
    jclass loader_class = env->FindClass("java/lang/ClassLoader");
    if (clearPendingException(env, "java/lang/ClassLoader not found") || !loader_class) return;
    // Looked up before the lock is taken and the old loader touched, so a failure here leaves the
    // previous loader in use.
    jmethodID load_class =
        env->GetMethodID(loader_class, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    bool missing = clearPendingException(env, "ClassLoader.loadClass not found") || !load_class;
    env->DeleteLocalRef(loader_class);
    if (missing) return;

    std::lock_guard<std::mutex> lock(g_loader_mutex);
    if (g_loader) env->DeleteGlobalRef(g_loader);
    g_loader = env->NewGlobalRef(loader);
    g_load_class = load_class;
}

// The context class loader of the calling thread, as a local reference, or null.
jobject contextClassLoader(JNIEnv* env) {
    jclass thread_class = env->FindClass("java/lang/Thread");
    if (clearPendingException(env, "java/lang/Thread not found") || !thread_class) return nullptr;
    jobject loader = nullptr;
    jmethodID current = env->GetStaticMethodID(thread_class, "currentThread", "()Ljava/lang/Thread;");
    if (clearPendingException(env, "Thread.currentThread not found")) current = nullptr;
    jmethodID get_loader =
        current ? env->GetMethodID(thread_class, "getContextClassLoader", "()Ljava/lang/ClassLoader;")
                : nullptr;
    // The check comes first in the condition so that an exception from GetMethodID is cleared
    // whatever the pointers hold.
    if (!clearPendingException(env, "Thread.getContextClassLoader not found") && current && get_loader) {
        jobject thread = env->CallStaticObjectMethod(thread_class, current);
        if (!clearPendingException(env, "Thread.currentThread failed") && thread) {
            loader = env->CallObjectMethod(thread, get_loader);
            if (clearPendingException(env, "Thread.getContextClassLoader failed")) loader = nullptr;
            env->DeleteLocalRef(thread);
        }
    }
    env->DeleteLocalRef(thread_class);
    return loader;
}

// Through the cached loader; null (exception cleared, nothing logged) when it has no such class.
jclass loadThroughCachedLoader(JNIEnv* env, const char* classPath) {
    // Held across the loadClass call so that storeLoader cannot delete the global reference while
    // it is in use. The mutex is not recursive, so Java code run by loadClass must not come back
    // into a lookup on this thread.
    std::lock_guard<std::mutex> lock(g_loader_mutex);
    if (!g_loader || !g_load_class) return nullptr;
    jstring name = env->NewStringUTF(dotted(classPath).c_str());
    if (!name) {
        env->ExceptionClear();
        return nullptr;
    }
    auto cls = static_cast<jclass>(env->CallObjectMethod(g_loader, g_load_class, name));
    if (env->ExceptionCheck()) {
        // Not fatal: FindClass gets its turn, and its failure is the one that is reported.
        env->ExceptionClear();
        cls = nullptr;
    }
    // A thread attached from native code has no Java frame to return to, so its local references
    // pile up until it detaches unless they are deleted here.
    env->DeleteLocalRef(name);
    return cls;
}

}  // namespace

void setJavaVM(JavaVM* vm, JNIEnv* env) {
    // Stored before the env check, so a null env still records the VM and only the loader is
    // skipped.
    g_vm.store(vm);
    if (!env) return;
    if (jobject loader = contextClassLoader(env)) {
        storeLoader(env, loader);
        env->DeleteLocalRef(loader);
    }
}

JavaVM* javaVM() {
    return g_vm.load();
}

bool cacheClassLoaderOf(JNIEnv* env, const char* classPath) {
    if (!env) return false;
    // Plain FindClass, not findClass: the loader cached earlier is not consulted, so the class
    // must be visible from the calling context.
    jclass cls = env->FindClass(classPath);
    if (clearPendingException(env, std::string("class loader of ") + classPath) || !cls) return false;
    jclass class_class = env->FindClass("java/lang/Class");
    bool ok = false;
    if (!clearPendingException(env, "java/lang/Class not found") && class_class) {
        jmethodID get_loader = env->GetMethodID(class_class, "getClassLoader", "()Ljava/lang/ClassLoader;");
        if (!clearPendingException(env, "Class.getClassLoader not found") && get_loader) {
            jobject loader = env->CallObjectMethod(cls, get_loader);
            // A class of the boot loader reports null; then the cached loader is the better choice.
            if (!clearPendingException(env, "Class.getClassLoader failed") && loader) {
                storeLoader(env, loader);
                env->DeleteLocalRef(loader);
                ok = true;
            }
        }
        env->DeleteLocalRef(class_class);
    }
    env->DeleteLocalRef(cls);
    return ok;
}

JNIEnv* env() {
    JavaVM* vm = g_vm.load();
    if (!vm) {
        log::print("jni", "no Java VM recorded; the library was not loaded by a VM");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint status = vm->GetEnv(reinterpret_cast<void**>(&env), kVersion);
    // A thread attached by others leaves here with t_attached unset, and so is not detached at its
    // exit.
    if (status == JNI_OK) return env;
    if (status != JNI_EDETACHED) {
        log::print("jni", "GetEnv failed (%d)", static_cast<int>(status));
        return nullptr;
    }
#if defined(__ANDROID__)
    // Android's jni.h declares this parameter as JNIEnv**, JDK headers as void**.
    status = vm->AttachCurrentThread(&env, nullptr);
#else
    status = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
    if (status != JNI_OK || !env) {
        log::print("jni", "cannot attach this thread to the Java VM (%d)", static_cast<int>(status));
        return nullptr;
    }
    t_attached.vm = vm;
    return env;
}

jclass findClass(JNIEnv* env, const char* classPath) {
    if (!env) return nullptr;
    if (jclass cls = loadThroughCachedLoader(env, classPath)) return cls;
    jclass cls = env->FindClass(classPath);
    if (clearPendingException(env, std::string("class ") + classPath + " not found")) return nullptr;
    if (!cls) log::print("jni", "class %s not found", classPath);
    return cls;
}

bool getStaticMethodInfo(StaticMethodInfo& info, const char* classPath, const char* name,
                         const char* signature) {
    // Reset first, so that after any failure release() finds a null cls and does nothing.
    info = {};
    JNIEnv* e = env();
    if (!e) return false;
    jclass cls = findClass(e, classPath);
    if (!cls) return false;
    jmethodID method = e->GetStaticMethodID(cls, name, signature);
    if (clearPendingException(
            e, std::string("static method ") + classPath + "." + name + signature + " not found") ||
        !method) {
        e->DeleteLocalRef(cls);
        return false;
    }
    info.env = e;
    info.cls = cls;
    info.method = method;
    return true;
}

// Has to run on the thread that did the lookup, as both the JNIEnv and the local reference belong
// to it. Nulling cls makes a second call harmless.
void release(StaticMethodInfo& info) {
    if (info.env && info.cls) info.env->DeleteLocalRef(info.cls);
    info.cls = nullptr;
    info.method = nullptr;
}

bool clearPendingException(JNIEnv* env, const std::string& what) {
    if (!env) return false;
    // This is a local reference to the throwable, so the object remains usable after
    // ExceptionClear.
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return false;
    // No other JNI call is allowed while it is pending, so clear it before asking for its description.
    env->ExceptionClear();

    std::string description = "(no description)";
    jclass object_class = env->FindClass("java/lang/Object");
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        object_class = nullptr;
    }
    // The method ID comes from Object, but CallObjectMethod dispatches virtually, so the
    // exception's own toString runs. Failures in this part are cleared directly, since calling
    // clearPendingException again could recurse without end.
    jmethodID to_string =
        object_class ? env->GetMethodID(object_class, "toString", "()Ljava/lang/String;") : nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (to_string) {
        auto text = static_cast<jstring>(env->CallObjectMethod(thrown, to_string));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (text) {
            if (const char* chars = env->GetStringUTFChars(text, nullptr)) {
                description = chars;
                env->ReleaseStringUTFChars(text, chars);
            } else {
                env->ExceptionClear();
            }
            env->DeleteLocalRef(text);
        }
    }
    if (object_class) env->DeleteLocalRef(object_class);
    env->DeleteLocalRef(thrown);
    log::print("jni", "%s: %s", what.c_str(), description.c_str());
    return true;
}

}  // namespace engine::jni
