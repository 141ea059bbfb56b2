// The runner's names for the input record and the recorder that writes scripts from it (the recorder
// lives in the engine, platform/core/input_recorder.h, so a shell can record without the runner).
#pragma once

#include "platform/core/input_record.h"
#include "platform/core/input_recorder.h"

namespace salon_script {

using InputKind = engine::InputKind;
using InputEvent = engine::InputRecord;
using Recorder = engine::InputRecorder;

inline std::string floatText(float v) {
    return engine::shortestFloatText(v);
}

}  // namespace salon_script
