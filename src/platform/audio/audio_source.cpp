/*
 * Turns calls on a source into voices of the engine's audio system. The system is looked up on
 * each call, and without one nothing plays. The source remembers only its own clip's voice id;
 * one-shots are reached through the source.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"

namespace hh {

namespace {
AudioSystem* audioOf(const Component& c) { return c.engine().findSystem<AudioSystem>(); }
} // namespace

void AudioSource::play() {
    AudioSystem* audio = audioOf(*this);
    if (!audio || !isActiveAndEnabled()) return;
    // An id of 0, or one whose voice has already ended, matches nothing there, so no check is
    // needed.
    audio->stopVoice(m_voice);
    m_voice = 0;
    if (AudioClip* c = clip.get()) m_voice = audio->startVoice(*this, *c, false, 1.0f);
}

void AudioSource::stop() {
    if (AudioSystem* audio = audioOf(*this)) audio->stopSource(*this);
    m_voice = 0;
}

void AudioSource::pause() {
    if (AudioSystem* audio = audioOf(*this)) audio->pauseSource(*this, true);
}

void AudioSource::unPause() {
    if (AudioSystem* audio = audioOf(*this)) audio->pauseSource(*this, false);
}

void AudioSource::playOneShot(AudioClip& c, float volumeScale) {
    AudioSystem* audio = audioOf(*this);
    // The id is dropped, so a later play() leaves this voice sounding.
    if (audio && isActiveAndEnabled()) audio->startVoice(*this, c, true, volumeScale);
}

bool AudioSource::isPlaying() const {
    const AudioSystem* audio = audioOf(*this);
    return audio && audio->isSounding(*this);
}

float AudioSource::time() const {
    const AudioSystem* audio = audioOf(*this);
    return audio ? audio->positionOf(m_voice) : 0.0f;
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

} // namespace hh
