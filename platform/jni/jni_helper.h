// Our JNI utility: the Java VM of the process, the JNIEnv of the calling thread, host classes found
// through the host's own class loader, and static method lookup by class path, name and signature.
//
// The library-load hook records the VM once (setJavaVM). Everything else may run on any thread; the game
// calls from the thread that runs its loop. A thread the VM does not know yet is attached on first use
// and detached again when it ends.
//
// Why a class loader: FindClass on a thread attached from native code searches the system class loader,
// which does not see the application's classes. The loader that is current while the library loads does,
// so it is cached then and tried first; FindClass is the fallback.
//
// Every function here leaves no Java exception pending when it returns: an exception raised by a lookup
// or by a call is described in one log line under the tag "jni" and cleared.
#pragma once

#include <jni.h>

#include <string>

namespace engine::jni {

// Records the VM and caches the class loader that is current on the calling thread (the library-load
// hook's thread sees the application's loader). Safe to call again; the newest VM wins.
void setJavaVM(JavaVM* vm, JNIEnv* env);
JavaVM* javaVM();

// Prefers the class loader of the given class (a class the host is known to ship) over the one cached by
// setJavaVM. False, with a log line, when the class cannot be found; the previous loader stays.
bool cacheClassLoaderOf(JNIEnv* env, const char* classPath);

// The calling thread's environment, attaching the thread when needed; null (with a log line) when no VM
// was recorded or the thread cannot be attached.
JNIEnv* env();

// A local reference to the class at classPath ("org/example/Host"), or null with a log line.
jclass findClass(JNIEnv* env, const char* classPath);

// A static method looked up by class path, name and signature. On success env, cls (a local reference
// the caller deletes, see release) and method are set.
struct StaticMethodInfo {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jmethodID method = nullptr;
};

// False, with a log line and no exception pending, when the class or the method does not exist.
bool getStaticMethodInfo(StaticMethodInfo& info, const char* classPath, const char* name,
                         const char* signature);
// Deletes the local class reference of a successful lookup.
void release(StaticMethodInfo& info);

// When an exception is pending: logs "<what>: <exception's description>" under "jni", clears it and
// returns true. Otherwise returns false.
bool clearPendingException(JNIEnv* env, const std::string& what);

}  // namespace engine::jni
