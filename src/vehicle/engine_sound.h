// The vehicle's running sounds: an engine hum whose pitch follows the revs and whose loudness follows
// the throttle, and the reverse beeper while the vehicle is in reverse.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace hh {

class AudioSource;
class VehicleController;

class EngineSound : public Component {
public:
    Ref<AudioClip> engineClip;
    Ref<AudioClip> beeperClip;
    float idleRpm = 600.0f;
    float maxRpm = 2300.0f;

    void start() override;
    void update() override;

    /// The hum's pitch and volume now (for tests and the dashboard).
    float pitch() const;
    float volume() const;

private:
    Ref<VehicleController> m_vehicle;
    Ref<AudioSource> m_engine;
    Ref<AudioSource> m_beeper;
};

} // namespace hh
