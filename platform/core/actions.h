// Actions: timed changes of a node, run by the action manager once per frame. This header brings in
// every family; each has its own header:
//
//   action_base.h       Action, TimedAction (the clock), InstantAction, Cloneable (clone() for all)
//   action_tween.h      MoveTo/By, ScaleTo/By, RotateTo/By, FadeTo/In/Out, DelayTime
//   action_ease.h       EaseAction and the named eases (curves in easing.h)
//   action_composite.h  Sequence, Spawn, Repeat, RepeatForever
//   action_animate.h    Animation, Animate (frame animation)
//   action_instant.h    CallFunc, Place, Show
//   action_manager.h    ActionManager
//
// Actions do not allocate while they run.
#pragma once

#include "platform/core/action_animate.h"
#include "platform/core/action_base.h"
#include "platform/core/action_composite.h"
#include "platform/core/action_ease.h"
#include "platform/core/action_instant.h"
#include "platform/core/action_manager.h"
#include "platform/core/action_tween.h"
