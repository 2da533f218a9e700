/*
 * A raised event goes to the base listener first, then schedules the clip by method name, so the
 * name registered in the constructor must match.
 */
#include "events/audio_play_game_event_listener.h"

#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"

namespace hh {

AudioPlayGameEventListener::AudioPlayGameEventListener() {
    registerMethod("PlayOneShotAudio", [this] { PlayOneShotAudio(); });
}

void AudioPlayGameEventListener::OnEventRaised() {
    GameEventListenerMB::OnEventRaised();
    invoke("PlayOneShotAudio", delayTime);
}

void AudioPlayGameEventListener::PlayOneShotAudio() {
    AudioSource* source = getComponent<AudioSource>();
    // Without a source or a clip, nothing plays.
    if (source && oneShotClip) source->playOneShot(*oneShotClip);
}

} // namespace hh
