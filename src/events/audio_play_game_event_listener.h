// Plays a one-shot clip on its object's audio source a while after its event is raised.
#pragma once

#include "events/game_event_listener_mb.h"
#include "platform/audio/audio_clip.h"

namespace hh {

class AudioPlayGameEventListener : public GameEventListenerMB {
public:
    AudioPlayGameEventListener();
    Ref<AudioClip> oneShotClip;
    float delayTime = 0.0f;

    void OnEventRaised() override;
    void PlayOneShotAudio();
};

} // namespace hh
