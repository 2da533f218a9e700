// The audio system: every sound playing, the global listener volume and the listener, advanced once a
// frame and handed to a back end (SDL2_mixer when a device opens, the silent recorder otherwise).
#pragma once

#include "platform/audio/audio_backend.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"

#include <memory>
#include <vector>

namespace hh {

class AudioClip;
class AudioListener;
class AudioSource;

class AudioSystem : public EngineSystem {
public:
    /// With no back end given, the game runs silent with a NullAudioBackend.
    explicit AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem() override;

    /// The SDL2_mixer back end on the default device; when the device cannot open, one warning in the
    /// log and a silent back end, so the game runs on.
    static std::unique_ptr<AudioBackend> openDevice(Log& log);

    AudioBackend& backend() { return *m_backend; }
    /// The recorder when running silent, else null.
    NullAudioBackend* nullBackend() { return dynamic_cast<NullAudioBackend*>(m_backend.get()); }

    /// The global volume every sound is multiplied by, 0 to 1 (the game's sound setting).
    float listenerVolume() const { return m_listenerVolume; }
    void setListenerVolume(float v);
    AudioListener* listener() const;

    /// How loud a source's sounds are now, from its volume, mute, the listener volume and distance.
    float gainOf(const AudioSource& source) const;

    void endOfFrame() override;

    // Used by AudioSource and AudioListener.
    VoiceId startVoice(AudioSource& source, AudioClip& clip, bool oneShot, float volumeScale);
    void stopVoice(VoiceId id);
    void stopSource(const AudioSource& source);
    void pauseSource(const AudioSource& source, bool paused);
    bool isSounding(const AudioSource& source) const;
    /// Seconds into the voice's clip, 0 when it is not playing.
    float positionOf(VoiceId id) const;
    void listenerEnabled(AudioListener& l);
    void listenerDisabled(AudioListener& l);

private:
    struct Voice {
        VoiceId id = 0;
        Ref<AudioSource> source;
        Ref<AudioClip> clip;
        bool oneShot = false;
        float volumeScale = 1.0f;
        double position = 0.0;
        bool paused = false; // by its source
        bool held = false;   // by game time standing still
        bool fresh = true; // started this frame: time starts next frame
    };
    float pitchOf(const AudioSource& s) const;
    bool loops(const Voice& v) const;
    /// Game time stands still and the source follows it.
    bool heldByTime(const AudioSource& s) const;

    Engine& m_engine;
    std::unique_ptr<AudioBackend> m_backend;
    std::vector<Voice> m_voices;
    std::vector<Ref<AudioListener>> m_listeners;
    float m_listenerVolume = 1.0f;
    VoiceId m_nextId = 1;
};

} // namespace hh
