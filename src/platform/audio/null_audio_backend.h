// The silent back end of headless runs and tests: plays nothing, but keeps a record of every sound
// started and of the voices sounding now, so tests can assert on what the player would have heard.
#pragma once

#include "platform/audio/audio_backend.h"

#include <map>
#include <string>
#include <vector>

namespace hh {

struct AudioPlayRecord {
    std::string clip;
    std::string object;
    float volume = 1.0f;
    bool loop = false;
    bool oneShot = false;
    double time = 0.0;
};

class NullAudioBackend : public AudioBackend {
public:
    struct Voice {
        AudioPlayRecord record;
        float gain = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool paused = false;
    };

    const char* name() const override { return "null"; }
    void start(VoiceId id, const AudioPlayRequest& request, float gain, float pitch) override;
    void update(VoiceId id, float gain, float pitch, bool loop) override;
    void setPaused(VoiceId id, bool paused) override;
    void stop(VoiceId id) override { m_voices.erase(id); }
    void finished(VoiceId id) override { m_voices.erase(id); }

    /// Every sound started, in order.
    const std::vector<AudioPlayRecord>& played() const { return m_played; }
    void clearPlayed() { m_played.clear(); }
    /// The voices sounding now (paused ones included), oldest first.
    std::vector<Voice> voices() const;

private:
    std::vector<AudioPlayRecord> m_played;
    std::map<VoiceId, Voice> m_voices;
};

} // namespace hh
