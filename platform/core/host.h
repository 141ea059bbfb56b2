// The bridge to the host activity: static methods of a host class, looked up by class path, name and
// signature and called without arguments, the way a Java host is reached through JNI.
//
// HostBridge is the front the game calls; it tells its observers of every request (method, game time,
// whether it was served: a host that reports them installs the SessionRecord of session_record.h) and
// forwards to a HostBackend: the JNI one in the Android library and the JVM test, the desktop one that
// logs each request and returns, or none (every lookup fails).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/observer_list.h"

namespace engine {

// A looked-up method; the handles are the backend's own (for JNI: env, class, method id).
struct HostMethod {
    std::string classPath, name, signature;
    void* env = nullptr;
    void* cls = nullptr;
    void* method = nullptr;
};

class HostBackend {
  public:
    virtual ~HostBackend() = default;
    // False when the class or method does not exist (the backend logs why).
    virtual bool findStaticMethod(HostMethod& method) = 0;
    virtual void callStaticVoidMethod(const HostMethod& method) = 0;
    // Releases what the lookup acquired (the local class reference).
    virtual void release(HostMethod& method) = 0;
};

struct HostRequest {
    double t = 0;
    std::string method;
    bool served = false;
};

// Watches the requests. Observers are not owned; one removes itself before it goes.
class HostObserver {
  public:
    virtual ~HostObserver() = default;
    virtual void hostRequest(const HostRequest& request) = 0;
    // clearRecord: the requests seen so far no longer count.
    virtual void hostCleared() {}
};

class HostBridge {
  public:
    static HostBridge& instance();
    void setBackend(std::unique_ptr<HostBackend> backend);

    // The three steps of a request: look up (false: nothing else happens), call, release.
    bool findStaticMethod(HostMethod& method, const std::string& classPath, const std::string& name,
                          const std::string& signature);
    void callStaticVoidMethod(const HostMethod& method);
    void release(HostMethod& method);

    // Tells the observers to forget the requests they saw (a new launch).
    void clearRecord();
    // An observer added twice is told once; removing one that was never added is harmless.
    void addObserver(HostObserver* observer) { observers_.add(observer); }
    void removeObserver(HostObserver* observer) { observers_.remove(observer); }

  private:
    HostBridge();
    void record(const HostRequest& request);
    std::unique_ptr<HostBackend> backend_;
    ObserverList<HostObserver> observers_;
};

// Logs "host request: <name>" under the tag "host" and serves every request.
std::unique_ptr<HostBackend> makeDesktopHostBackend();

}  // namespace engine
