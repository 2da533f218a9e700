#include "platform/audio/mixer_audio_backend.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/voice_render.h"
#include "platform/core/log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/error.h>

namespace hh {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 32;
constexpr int kBufferFrames = 1024;
} // namespace

struct MixerAudioBackend::Voice {
    VoiceRender render;
    int channel = -1;
    bool paused = false;
};

namespace {
/// Runs on the audio thread with SDL's audio lock held; the stream is the channel's silence.
void SDLCALL renderEffect(int /*channel*/, void* stream, int len, void* udata) {
    auto* v = static_cast<MixerAudioBackend::Voice*>(udata);
    v->render.renderStereo(static_cast<std::int16_t*>(stream), static_cast<size_t>(len) / (2 * sizeof(std::int16_t)));
}
/// ALSA writes its own complaints to stderr while SDL probes the devices (on a machine with no sound
/// card, a screenful); SDL's error says why the device did not open, and that goes to the game's log.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
} // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(Log& log, std::string& whyNot) {
    snd_lib_error_set_handler(&quietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    // No format changes allowed: SDL converts for the device, and the effect always writes 16-bit stereo.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr, 0) < 0) {
        whyNot = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(log, kRate));
}

MixerAudioBackend::MixerAudioBackend(Log& log, int rate)
    : m_log(log), m_rate(rate), m_silence(kBufferFrames * 2 * sizeof(std::int16_t), 0) {
    m_silentChunk = Mix_QuickLoad_RAW(m_silence.data(), static_cast<Uint32>(m_silence.size()));
}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    m_voices.clear();
    Mix_FreeChunk(m_silentChunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudioBackend::deviceDescription() const {
    const char* driver = SDL_GetCurrentAudioDriver();
    return fmt::format("SDL2_mixer on the '{}' driver, {} Hz stereo, {} channels", driver ? driver : "?", m_rate,
                       kChannels);
}

void MixerAudioBackend::start(VoiceId id, const AudioPlayRequest& r, float gain, float pitch) {
    if (!r.clip || !m_silentChunk) return;
    auto v = std::make_unique<Voice>();
    v->render.begin(r.clip->samples().data(), r.clip->samples().size(),
                    static_cast<double>(r.clip->frequency) / static_cast<double>(m_rate), gain, pitch, r.loop);
    // The channel starts silent: nothing is heard until the effect is in place.
    const int ch = Mix_PlayChannel(-1, m_silentChunk, -1);
    if (ch < 0) {
        if (!m_warnedFull) m_log.warnf("audio: all {} mixing channels are busy; sounds are dropped", kChannels);
        m_warnedFull = true;
        return;
    }
    v->channel = ch;
    Mix_RegisterEffect(ch, renderEffect, nullptr, v.get());
    m_voices[id] = std::move(v);
}

void MixerAudioBackend::update(VoiceId id, float gain, float pitch, bool loop) {
    if (auto it = m_voices.find(id); it != m_voices.end()) it->second->render.set(gain, pitch, loop);
}

void MixerAudioBackend::setPaused(VoiceId id, bool paused) {
    auto it = m_voices.find(id);
    if (it == m_voices.end()) return;
    it->second->paused = paused;
    if (paused)
        Mix_Pause(it->second->channel);
    else
        Mix_Resume(it->second->channel);
}

void MixerAudioBackend::stop(VoiceId id) {
    auto it = m_voices.find(id);
    if (it == m_voices.end()) return;
    // A paused channel never runs its effect again, so it cannot fade: cut it at once.
    if (it->second->paused)
        release(it);
    else
        it->second->render.fadeOut();
}

void MixerAudioBackend::finished(VoiceId id) {
    if (auto it = m_voices.find(id); it != m_voices.end()) it->second->render.endAtClipEnd();
}

void MixerAudioBackend::endFrame() {
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        auto next = std::next(it);
        if (it->second->render.done()) release(it);
        it = next;
    }
}

void MixerAudioBackend::release(std::map<VoiceId, std::unique_ptr<Voice>>::iterator it) {
    // Halting takes the audio lock and removes the effect, so the voice is no longer read afterwards.
    Mix_HaltChannel(it->second->channel);
    m_voices.erase(it);
}

} // namespace hh
