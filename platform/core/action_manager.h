// The action manager: runs every node's actions once per frame.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/action_base.h"

namespace engine {

// Owned by the Director. Refers to nodes by raw pointer; a node's destructor removes its actions.
// Actions of nodes that are not running are kept but not stepped. An action added during a frame
// starts on the next one; one that is done is stopped and dropped on the frame it finishes.
class ActionManager {
  public:
    Action* add(const Ptr<Action>& action, Node* target);
    void remove(Action* action);
    void removeAllFor(Node* target);
    int countFor(const Node* target) const;
    void update(float dt);
    std::size_t total() const;
    // Drops every action (Director::reset).
    void clear();

  private:
    struct Entry {
        Node* target;
        Ptr<Action> action;
        bool started;
    };
    void compact();
    std::vector<Entry> entries_;
    bool updating_ = false;
    bool dirty_ = false;  // entries were removed while updating; compacted after the pass
};

}  // namespace engine
