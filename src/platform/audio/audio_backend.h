// What the audio system asks of a sound output: start, adjust, pause and stop voices. The audio system
// decides what plays and how loud; a back end only makes it heard (or, in tests, writes it down).
#pragma once

#include <cstdint>
#include <string>

namespace hh {

class AudioClip;

using VoiceId = std::uint64_t;

/// One sound started by a source.
struct AudioPlayRequest {
    const AudioClip* clip = nullptr;
    /// The name of the source's scene object.
    std::string objectName;
    /// The source's volume times the one-shot's volume scale, before the listener and distance.
    float volume = 1.0f;
    bool loop = false;
    bool oneShot = false;
    /// Real seconds since the engine started.
    double time = 0.0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    /// `gain` is the final loudness (0 to 1 and beyond for boosted one-shots); `pitch` the playback rate.
    virtual void start(VoiceId id, const AudioPlayRequest& request, float gain, float pitch) = 0;
    /// Called every frame for every voice still playing.
    virtual void update(VoiceId id, float gain, float pitch, bool loop) = 0;
    virtual void setPaused(VoiceId id, bool paused) = 0;
    /// Cut short: stopped, or its source went away.
    virtual void stop(VoiceId id) = 0;
    /// The clip has played to its end; the back end lets the last of it sound out.
    virtual void finished(VoiceId id) = 0;
    /// At the end of every frame, after the updates.
    virtual void endFrame() {}
};

} // namespace hh
