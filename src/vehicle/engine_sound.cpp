/*
 * Creates two looping child sources in start and drives them from the vehicle's state. Each update
 * plays or stops a source only when its playing state disagrees with the vehicle, then sets the
 * hum from pitch() and volume(). Those two read the vehicle afresh on each call and fall back to 1
 * and 0 without one.
 */
#include "vehicle/engine_sound.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>

namespace hh {

namespace {
// The source begins stopped and at zero volume, so nothing is heard until update has read the
// vehicle.
AudioSource& loop(Scene& scene, SceneObject& owner, const char* name, AudioClip* clip) {
    SceneObject& o = scene.createObject(name, &owner);
    auto& s = o.addComponent<AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.playOnAwake = false;
    s.spatialBlend = 1.0f;
    s.minDistance = 8.0f;
    s.volume = 0.0f;
    return s;
}
} // namespace

void EngineSound::start() {
    m_vehicle = getComponent<VehicleController>();
    m_engine = &loop(sceneObject().scene(), sceneObject(), "EngineHum", engineClip.get());
    m_beeper = &loop(sceneObject().scene(), sceneObject(), "ReverseBeeper", beeperClip.get());
}

float EngineSound::pitch() const {
    const VehicleController* v = m_vehicle.get();
    if (!v) return 1.0f;
    // With the default limits, 1450 rpm is (1450 - 600) / 1700 = 0.5, for a pitch of 1.25. The
    // floor of 1 under the range prevents a division by zero when both limits are equal.
    const float revs = std::clamp((v->rpm() - idleRpm) / std::max(maxRpm - idleRpm, 1.0f), 0.0f, 1.0f);
    return 0.7f + 1.1f * revs;
}

float EngineSound::volume() const {
    const VehicleController* v = m_vehicle.get();
    if (!v || !(v->engineRunning() || v->engineStarting())) return 0.0f;
    // Runs from 0.25 with the throttle released to 0.70 at full throttle.
    return 0.25f + 0.45f * std::clamp(v->throttleInput(), 0.0f, 1.0f);
}

void EngineSound::update() {
    AudioSource* hum = m_engine.get();
    const VehicleController* v = m_vehicle.get();
    if (!hum || !v) return;
    const bool running = v->engineRunning() || v->engineStarting();
    if (running && !hum->isPlaying()) hum->play();
    if (!running && hum->isPlaying()) hum->stop();
    hum->pitch = pitch();
    hum->volume = volume();
    if (AudioSource* beeper = m_beeper.get()) {
        const bool reversing = running && v->direction() < 0;
        if (reversing && !beeper->isPlaying()) beeper->play();
        if (!reversing && beeper->isPlaying()) beeper->stop();
        beeper->volume = reversing ? 0.6f : 0.0f;
    }
}

} // namespace hh
