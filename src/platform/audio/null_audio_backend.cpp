/*
 * Keeps a map of current voices, which later calls change by id, and a log of starts that those
 * changes leave alone.
 */
#include "platform/audio/null_audio_backend.h"

#include "platform/audio/audio_clip.h"

namespace hh {

void NullAudioBackend::start(VoiceId id, const AudioPlayRequest& r, float gain, float pitch) {
    AudioPlayRecord rec{r.clip ? r.clip->name : std::string(), r.objectName, r.volume, r.loop, r.oneShot, r.time};
    m_played.push_back(rec);
    // An id already in the map has its voice replaced, while the log keeps both starts.
    m_voices[id] = Voice{std::move(rec), gain, pitch, r.loop, false};
}

void NullAudioBackend::update(VoiceId id, float gain, float pitch, bool loop) {
    auto it = m_voices.find(id);
    // An id that was stopped or never started is ignored.
    if (it == m_voices.end()) return;
    it->second.gain = gain;
    it->second.pitch = pitch;
    it->second.loop = loop;
}

void NullAudioBackend::setPaused(VoiceId id, bool paused) {
    if (auto it = m_voices.find(id); it != m_voices.end()) it->second.paused = paused;
}

std::vector<NullAudioBackend::Voice> NullAudioBackend::voices() const {
    std::vector<Voice> out;
    for (const auto& [id, v] : m_voices)
        out.push_back(v);
    return out;
}

} // namespace hh
