/*
 * Carries out the one-off effects: calling a function, placing a node, switching its visibility.
 */
#include "platform/core/action_instant.h"

#include "platform/core/node.h"

namespace engine {

void CallFunc::fire() {
    if (fn_) fn_();
}

void Place::fire() {
    if (target_) target_->setPosition(p_);
}

void Show::fire() {
    if (target_) target_->setVisible(visible_);
}

}  // namespace engine
