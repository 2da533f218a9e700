// AudioSource: a component that plays clips from its object's position: its own clip (looping or not)
// and any number of one-shots over it. A disabled source, or one whose object goes inactive or is
// destroyed, falls silent; while game time stands still its sounds hold (unless it ignores the time scale).
#pragma once

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace hh {

class AudioSource : public Component {
public:
    Ref<AudioClip> clip;
    /// 0 to 1.
    float volume = 1.0f;
    /// Playback rate: 2 plays an octave higher and twice as fast (0 to 3).
    float pitch = 1.0f;
    bool loop = false;
    /// Plays `clip` whenever the source becomes enabled and active.
    bool playOnAwake = true;
    /// Silent but still playing: time goes on.
    bool mute = false;
    /// 0 is heard the same everywhere (2-D), 1 fades fully with distance from the listener (3-D).
    float spatialBlend = 0.0f;
    /// Full loudness up to this distance, then the loudness falls as minDistance / distance...
    float minDistance = 1.0f;
    /// ...until this distance, beyond which it stays as it was there.
    float maxDistance = 500.0f;
    /// Plays on while game time stands still (time scale 0): music under a pause screen. Every other
    /// source holds where it is and goes on when time runs again, so a sound started for a length of
    /// game time (a looping horn destroyed after its clip) ends when it should.
    bool ignoreTimeScale = false;

    /// Starts `clip` from the beginning, replacing the sound this source was playing (not its
    /// one-shots). Does nothing on a source that is not active and enabled, or without a clip.
    void play();
    /// Stops the source's own sound and its one-shots.
    void stop();
    void pause();
    void unPause();
    /// Plays `c` once over whatever the source is playing, at volume times `volumeScale`.
    void playOneShot(AudioClip& c, float volumeScale = 1.0f);

    /// Something of this source is playing (its own clip or a one-shot), not paused. A sound held while
    /// game time stands still counts as playing: it goes on by itself.
    bool isPlaying() const;
    /// Seconds into the source's own clip; 0 when it is not playing.
    float time() const;

    void onEnable() override;
    void onDisable() override;

private:
    VoiceId m_voice = 0;
};

} // namespace hh
