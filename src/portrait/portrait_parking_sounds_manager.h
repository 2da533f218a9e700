// PortraitParkingSoundsManager: the portrait game's two one-shot sounds (a hit, the win), played from
// one source; the scene's one instance.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace hh {

class AudioSource;

class PortraitParkingSoundsManager : public Component {
public:
    Ref<AudioClip> hurtSound;
    Ref<AudioClip> victorySound;
    Ref<AudioSource> soundsPlayer;

    /// The live instance, or null.
    static PortraitParkingSoundsManager* instance();

    void awake() override;
    void start() override;
    void onDestroy() override;

    void PlayHurtSound();
    void PlayVictorySound();

private:
    void play(AudioClip* clip);
    static Ref<PortraitParkingSoundsManager> s_instance;
};

} // namespace hh
