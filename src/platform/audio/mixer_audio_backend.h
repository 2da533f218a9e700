// The SDL2_mixer back end: each voice is one mixing channel. The channel plays silence in a loop and a
// channel effect writes the clip into it, resampled on the fly, so pitch can change smoothly (an engine
// hum following the revs) and loudness changes are ramped over each buffer instead of clicking.
#pragma once

#include "platform/audio/audio_backend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace hh {

class Log;

class MixerAudioBackend : public AudioBackend {
public:
    /// Opens the default device (or the one SDL_AUDIODRIVER names); null with the reason when it
    /// cannot.
    static std::unique_ptr<MixerAudioBackend> open(Log& log, std::string& whyNot);
    ~MixerAudioBackend() override;

    const char* name() const override { return "SDL2_mixer"; }
    /// The SDL driver and the output format, for the log.
    std::string deviceDescription() const;
    /// Voices still holding a channel (a stopped or finished voice keeps it until it has faded out).
    int activeVoices() const { return static_cast<int>(m_voices.size()); }

    void start(VoiceId id, const AudioPlayRequest& request, float gain, float pitch) override;
    void update(VoiceId id, float gain, float pitch, bool loop) override;
    void setPaused(VoiceId id, bool paused) override;
    void stop(VoiceId id) override;
    void finished(VoiceId id) override;
    void endFrame() override;

    struct Voice;

private:
    MixerAudioBackend(Log& log, int rate);
    void release(std::map<VoiceId, std::unique_ptr<Voice>>::iterator it);

    Log& m_log;
    int m_rate;
    std::vector<std::uint8_t> m_silence;
    Mix_Chunk* m_silentChunk = nullptr;
    std::map<VoiceId, std::unique_ptr<Voice>> m_voices;
    bool m_warnedFull = false;
};

} // namespace hh
