/*
 * Keeps actions in one list and steps them in the order they were added. A step can call back into
 * the list, so a removal during the pass only empties its entry, and emptied entries are swept out
 * after the pass. Removed actions leave the list before they are stopped, so a nested call does
 * not find them again.
 */
#include "platform/core/action_manager.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/node.h"

namespace engine {

Action* ActionManager::add(const Ptr<Action>& action, Node* target) {
    if (!action || !target) {
        log::warn("ActionManager: null action or target ignored");
        return nullptr;
    }
    entries_.push_back({target, action, false});
    return action.get();
}

void ActionManager::remove(Action* action) {
    if (!action) return;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].action.get() != action) continue;
        // Destroying the action may destroy a node its callback held, which comes back here.
        Ptr<Action> doomed = std::move(entries_[i].action);
        if (updating_) {
            entries_[i].target = nullptr;
            dirty_ = true;
        } else {
            entries_.erase(entries_.begin() + std::ptrdiff_t(i));
        }
        doomed->stop();
        return;
    }
}

void ActionManager::removeAllFor(Node* target) {
    std::vector<Ptr<Action>> doomed;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].target != target || !entries_[i].action) continue;
        doomed.push_back(std::move(entries_[i].action));
        entries_[i].target = nullptr;
        dirty_ = true;
    }
    if (!updating_ && dirty_) compact();
    for (const auto& a : doomed) a->stop();
}

int ActionManager::countFor(const Node* target) const {
    int n = 0;
    for (const Entry& e : entries_) {
        if (e.target == target && e.action) ++n;
    }
    return n;
}

std::size_t ActionManager::total() const {
    std::size_t n = 0;
    for (const Entry& e : entries_) {
        if (e.action) ++n;
    }
    return n;
}

void ActionManager::compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.action; });
    dirty_ = false;
}

void ActionManager::clear() {
    std::vector<Entry> old;
    // The swap empties entries_ before any stop() runs, so a call back into the manager does not
    // touch the list being walked.
    old.swap(entries_);
    dirty_ = false;
    for (const Entry& e : old) {
        if (e.action) e.action->stop();
    }
}

void ActionManager::update(float dt) {
    updating_ = true;
    const std::size_t n = entries_.size();  // actions added meanwhile start next frame
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (!entries_[i].action) continue;
        Node* target = entries_[i].target;
        // This also holds back start(), so a waiting action reads its start values once the node
        // runs, not when it was added.
        if (!target->isRunning()) continue;
        Ptr<Action> action = entries_[i].action;  // keeps it alive if it is removed while it runs
        if (!entries_[i].started) {
            entries_[i].started = true;
            action->start(target);
        }
        action->step(dt);
        // Indexed afresh because the step may have grown the vector and moved its entries. The
        // comparison rules out an entry emptied during its own step.
        if (i < entries_.size() && entries_[i].action == action && action->isDone()) {
            entries_[i].action = nullptr;
            entries_[i].target = nullptr;
            dirty_ = true;
            action->stop();
        }
    }
    updating_ = false;
    if (dirty_) compact();
}

}  // namespace engine
