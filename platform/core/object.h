// Reference counting for everything the engine hands out: nodes, actions, listeners, textures.
//
// Ownership: a Ptr<T> is a strong reference. A parent node holds its children by Ptr, the scene runner
// holds the running scene by Ptr, and game code keeps Ptr members for the nodes it works with, so a node
// taken out of the tree stays a valid object (just not drawn, with its actions and timers paused) for as
// long as something still refers to it. Engine internals that must not keep an object alive (the action
// manager, the scheduler, event listeners' targets) refer to nodes by raw pointer and are told by the
// node's destructor to forget it, so no callback ever reaches a destroyed object.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace engine {

class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    void retain() const { ++refs_; }
    void release() const {
        if (--refs_ == 0) delete this;
    }
    int referenceCount() const { return refs_; }

  private:
    mutable int refs_ = 0;
};

template <class T>
class Ptr {
  public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ptr(const Ptr<U>& o) : Ptr(o.get()) {}
    ~Ptr() { reset(); }

    Ptr& operator=(Ptr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->release();
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const Ptr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }

  private:
    T* p_ = nullptr;
};

template <class T, class... Args>
Ptr<T> make(Args&&... args) {
    return Ptr<T>(new T(std::forward<Args>(args)...));
}

// Cast a strong reference down the hierarchy; null when the object is not a T.
template <class T, class U>
Ptr<T> ptr_cast(const Ptr<U>& p) {
    return Ptr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace engine
