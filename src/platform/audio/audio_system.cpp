/*
 * Keeps a list of the voices in play and drives the back end from it. Sources start, pause and
 * stop voices at once; endOfFrame then advances each voice's position by real time and drops those
 * that ended or lost their source or clip. Positions are computed here and not asked of the back
 * end. A voice that leaves the list is first reported to the back end, through stop or finished.
 */
#include "platform/audio/audio_system.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/mixer_audio_backend.h"
#include "platform/core/scene_object.h"

#include <algorithm>
#include <cmath>

namespace hh {

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : m_engine(engine), m_backend(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {}

AudioSystem::~AudioSystem() {
    for (const Voice& v : m_voices)
        m_backend->stop(v.id);
    m_voices.clear();
}

std::unique_ptr<AudioBackend> AudioSystem::openDevice(Log& log) {
    std::string why;
    if (auto mixer = MixerAudioBackend::open(log, why)) {
        log.infof("audio: playing through {}", mixer->deviceDescription());
        return mixer;
    }
    log.warnf("audio: the sound device cannot open ({}); the game runs silent", why);
    return std::make_unique<NullAudioBackend>();
}

void AudioSystem::setListenerVolume(float v) { m_listenerVolume = clamp01(v); }

AudioListener* AudioSystem::listener() const {
    for (auto it = m_listeners.rbegin(); it != m_listeners.rend(); ++it) {
        if (AudioListener* l = it->get(); l && l->isActiveAndEnabled()) return l;
    }
    return nullptr;
}

void AudioSystem::listenerEnabled(AudioListener& l) {
    // Removing first keeps one entry per listener and moves it to the end, the place listener()
    // tries first.
    listenerDisabled(l);
    m_listeners.emplace_back(l);
}

void AudioSystem::listenerDisabled(AudioListener& l) {
    std::erase_if(m_listeners, [&](const Ref<AudioListener>& r) { return !r || r.get() == &l; });
}

float AudioSystem::gainOf(const AudioSource& s) const {
    if (s.mute) return 0.0f;
    float gain = clamp01(s.volume) * m_listenerVolume;
    const float blend = clamp01(s.spatialBlend);
    if (blend > 0.0f) {
        if (const AudioListener* l = listener()) {
            const float d = glm::length(s.transform().position() - l->transform().position());
            // The distance is held between minD and the far limit: with minDistance 2, maxDistance
            // 10 and blend 1, a source 4 units away gets 2 / 4 = 0.5, and one 50 units away gets 2
            // / 10 = 0.2. The floor on minD keeps the division away from zero.
            const float minD = std::max(s.minDistance, 1e-3f);
            const float far = std::clamp(d, minD, std::max(s.maxDistance, minD));
            gain *= lerp(1.0f, minD / far, blend);
        }
    }
    return gain;
}

float AudioSystem::pitchOf(const AudioSource& s) const { return std::clamp(s.pitch, 0.0f, 3.0f); }

// Read from the source each time, so clearing its loop flag lets the current pass play out and
// end; one-shots never repeat.
bool AudioSystem::loops(const Voice& v) const {
    const AudioSource* s = v.source.get();
    return !v.oneShot && s && s->loop;
}

bool AudioSystem::heldByTime(const AudioSource& s) const {
    return !s.ignoreTimeScale && m_engine.time().timeScale() <= 0.0f;
}

VoiceId AudioSystem::startVoice(AudioSource& source, AudioClip& clip, bool oneShot, float volumeScale) {
    Voice v;
    v.id = m_nextId++;
    v.source = &source;
    v.clip = &clip;
    v.oneShot = oneShot;
    // A negative scale becomes silence; there is no upper limit, so a one-shot can be boosted past
    // 1.
    v.volumeScale = std::max(volumeScale, 0.0f);
    AudioPlayRequest r;
    r.clip = &clip;
    r.objectName = source.sceneObject().name;
    r.volume = clamp01(source.volume) * v.volumeScale;
    r.loop = loops(v);
    r.oneShot = oneShot;
    r.time = m_engine.time().unscaledTime();
    m_backend->start(v.id, r, gainOf(source) * v.volumeScale, pitchOf(source));
    // A sound started while time stands still is paused at once, because endOfFrame tells the back
    // end only about changes of held.
    if (heldByTime(source)) {
        v.held = true;
        m_backend->setPaused(v.id, true);
    }
    m_voices.push_back(v);
    return v.id;
}

void AudioSystem::stopVoice(VoiceId id) {
    auto it = std::find_if(m_voices.begin(), m_voices.end(), [&](const Voice& v) { return v.id == id; });
    if (it == m_voices.end()) return;
    m_backend->stop(id);
    m_voices.erase(it);
}

void AudioSystem::stopSource(const AudioSource& source) {
    std::erase_if(m_voices, [&](const Voice& v) {
        if (v.source.get() != &source) return false;
        m_backend->stop(v.id);
        return true;
    });
}

void AudioSystem::pauseSource(const AudioSource& source, bool paused) {
    for (Voice& v : m_voices) {
        if (v.source.get() != &source || v.paused == paused) continue;
        v.paused = paused;
        // The two reasons for silence are kept apart: a source unpaused while time stands still
        // stays paused in the back end until endOfFrame lifts the hold.
        m_backend->setPaused(v.id, v.paused || v.held);
    }
}

bool AudioSystem::isSounding(const AudioSource& source) const {
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [&](const Voice& v) { return v.source.get() == &source && !v.paused; });
}

float AudioSystem::positionOf(VoiceId id) const {
    for (const Voice& v : m_voices) {
        if (v.id == id) return static_cast<float>(v.position);
    }
    return 0.0f;
}

void AudioSystem::endOfFrame() {
    const double dt = m_engine.time().unscaledDeltaTime();
    std::erase_if(m_voices, [&](Voice& v) {
        const AudioSource* s = v.source.get();
        const AudioClip* c = v.clip.get();
        if (!s || !c || !s->isActiveAndEnabled()) {
            m_backend->stop(v.id);
            return true;
        }
        if (const bool held = heldByTime(*s); held != v.held) {
            v.held = held;
            m_backend->setPaused(v.id, v.paused || v.held);
        }
        // A fresh voice skips one advance, so the frame it started in does not count toward its
        // position.
        if (!v.paused && !v.held && !v.fresh) {
            v.position += dt * pitchOf(*s);
            const double length = c->length();
            if (v.position >= length) {
                // An empty clip finishes even when looping, because fmod by zero would make the
                // position NaN.
                if (!loops(v) || length <= 0.0) {
                    m_backend->finished(v.id);
                    return true;
                }
                // Keeps the overshoot so that loops do not drift: 1.3 s into a 1 s clip becomes
                // 0.3 s.
                v.position = std::fmod(v.position, length);
            }
        }
        v.fresh = false;
        m_backend->update(v.id, gainOf(*s) * v.volumeScale, pitchOf(*s), loops(v));
        return false;
    });
    m_backend->endFrame();
}

} // namespace hh
