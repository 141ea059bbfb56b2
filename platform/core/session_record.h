// What the game asked of the audio engine and the host bridge, and what it logged, in order and with
// their game times: the record a host keeps when it reports them (the scenario runner's state, the web
// page's Module.salonState(), the tests). A shipping shell installs none and keeps nothing.
//
//   engine::sessionRecord();                      // at start: installs the process's record
//   ... the game runs ...
//   for (const engine::AudioCall& c : engine::sessionRecord().audioCalls()) ...
//
// AudioEngine::clearRecord(), HostBridge::clearRecord() and log::clear() empty the matching part. A
// long session keeps only the newer half of the audio calls and log lines once either is full, so the
// record cannot grow without bound.
#pragma once

#include <vector>

#include "platform/core/audio.h"
#include "platform/core/host.h"
#include "platform/core/log.h"

namespace engine {

class SessionRecord final : public AudioObserver, public HostObserver, public LogObserver {
  public:
    // Observes the audio engine, the host bridge and the log from now on, until destroyed.
    SessionRecord();
    ~SessionRecord() override;
    SessionRecord(const SessionRecord&) = delete;
    SessionRecord& operator=(const SessionRecord&) = delete;

    const std::vector<AudioCall>& audioCalls() const { return audio_; }
    const std::vector<HostRequest>& hostRequests() const { return host_; }
    const std::vector<LogLine>& logLines() const { return log_; }

    void audioCall(const AudioCall& call) override;
    void audioCleared() override { audio_.clear(); }
    void hostRequest(const HostRequest& request) override { host_.push_back(request); }
    void hostCleared() override { host_.clear(); }
    void logLine(const LogLine& line) override;
    void logCleared() override { log_.clear(); }

  private:
    std::vector<AudioCall> audio_;
    std::vector<HostRequest> host_;
    std::vector<LogLine> log_;
};

// The process's record, made and installed at the first call and kept until exit. A host that reports
// the records calls it before the game starts, so nothing the game does is missed.
SessionRecord& sessionRecord();

}  // namespace engine
