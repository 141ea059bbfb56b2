// Every test executable keeps the audio, host and log records from its first line on, the way the
// scenario runner does, so any test can read what the game asked for.
#include "platform/core/session_record.h"

namespace {

const bool kRecording = (engine::sessionRecord(), true);

}  // namespace
