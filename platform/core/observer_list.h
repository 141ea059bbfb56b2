// The observers of one of the engine's fronts (audio, host bridge, log): not owned, each told once per
// event in the order added. An observer removes itself before it is destroyed.
#pragma once

#include <algorithm>
#include <vector>

namespace engine {

template <class Observer>
class ObserverList {
  public:
    // Adding one twice keeps one entry; null is ignored.
    void add(Observer* observer) {
        if (observer && std::find(all_.begin(), all_.end(), observer) == all_.end()) all_.push_back(observer);
    }
    // Removing one that was never added is harmless.
    void remove(Observer* observer) {
        all_.erase(std::remove(all_.begin(), all_.end(), observer), all_.end());
    }
    bool empty() const { return all_.empty(); }

    // Calls (observer->*method)(args...) on each.
    template <class Method, class... Args>
    void notify(Method method, const Args&... args) const {
        for (Observer* observer : all_) (observer->*method)(args...);
    }

  private:
    std::vector<Observer*> all_;
};

}  // namespace engine
