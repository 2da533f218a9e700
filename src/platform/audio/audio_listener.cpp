/*
 * Enters the listener in the audio system's list on enabling and takes it out on disabling, if
 * that system exists.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"

namespace hh {

void AudioListener::onEnable() {
    if (AudioSystem* audio = engine().findSystem<AudioSystem>()) audio->listenerEnabled(*this);
}

void AudioListener::onDisable() {
    if (AudioSystem* audio = engine().findSystem<AudioSystem>()) audio->listenerDisabled(*this);
}

} // namespace hh
