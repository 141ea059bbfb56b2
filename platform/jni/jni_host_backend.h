// The host bridge's backend in a library loaded by a Java VM: static methods of the host activity,
// looked up with the host's class loader on the calling thread and called through JNI.
//
//   engine::jni::setJavaVM(vm, env);   // in the library-load hook
//   engine::HostBridge::instance().setBackend(engine::makeJniHostBackend());
//
// A missing class or method is a failed lookup (logged, nothing pending). A host method that throws is
// logged in one line and its exception cleared: the request counts as made and the game goes on.
#pragma once

#include <memory>

#include "platform/core/host.h"

namespace engine {

std::unique_ptr<HostBackend> makeJniHostBackend();

}  // namespace engine
