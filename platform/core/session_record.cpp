#include "platform/core/session_record.h"

namespace engine {
namespace {

// A long session plays a sound and logs a line per touch; these bounds keep memory from creeping.
constexpr std::size_t kMaxCalls = 100000;
constexpr std::size_t kMaxLines = 200000;

template <class T>
void keepBounded(std::vector<T>* list, std::size_t most) {
    if (list->size() >= most) list->erase(list->begin(), list->begin() + std::ptrdiff_t(most / 2));
}

}  // namespace

SessionRecord::SessionRecord() {
    AudioEngine::instance().addObserver(this);
    HostBridge::instance().addObserver(this);
    log::addObserver(this);
}

SessionRecord::~SessionRecord() {
    AudioEngine::instance().removeObserver(this);
    HostBridge::instance().removeObserver(this);
    log::removeObserver(this);
}

void SessionRecord::audioCall(const AudioCall& call) {
    keepBounded(&audio_, kMaxCalls);
    audio_.push_back(call);
}

void SessionRecord::logLine(const LogLine& line) {
    keepBounded(&log_, kMaxLines);
    log_.push_back(line);
}

SessionRecord& sessionRecord() {
    static SessionRecord record;
    return record;
}

}  // namespace engine
