/*
 * Switches groups of lamp objects on and off and plays the vehicle's sounds from sources created
 * under its root object. A single state says which indicator is chosen: a press changes it, and a
 * repeating tick reads it to blink the lamps together with their image. Brake and reverse lamps do
 * not use that state, as they are worked out again on every update from the vehicle's direction
 * and brake input. Each sound keeps a reference to its source, which decides whether a new request
 * is ignored or replaces the old one.
 */
#include "vehicle/light_controller.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progress/prefs_manager.h"

namespace hh {

namespace {
void setAll(const std::vector<Ref<SceneObject>>& objects, bool on) {
    for (const auto& o : objects) {
        if (SceneObject* s = o.get()) s->setActive(on);
    }
}
void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get()) s->setActive(on);
}
// The first lamp's active flag is the blink's only memory, as no phase is stored elsewhere. An
// empty list or an empty first reference reads as off.
bool firstOn(const std::vector<Ref<SceneObject>>& lamps) {
    return !lamps.empty() && lamps.front() && lamps.front()->activeSelf();
}
} // namespace

LightController::LightController() { registerMethod("IndicatorFunction", [this] { IndicatorFunction(); }); }

void LightController::start() {
    carController = getComponent<VehicleController>();
    m_indicatorState = IndState::None;
    // The first tick comes after 1 second, then one every 0.3 seconds. A tick flips the lamps
    // once, so a full on and off cycle lasts 0.6 seconds.
    invokeRepeating("IndicatorFunction", 1.0, 0.3);
}

bool LightController::soundOn() const { return PrefsManager::GetSound(); }

void LightController::switchIndicator(IndState pressed) {
    // All four images must be set, even the head lights one that is not used below. With one
    // missing, a press changes neither state, lamps nor sound.
    if (!LeftIndImage || !RightIndImage || !DoubleIndImage || !FullLightsImage) return;
    // Both sides go dark first because the tick for one side does not touch the other: going from
    // hazard lights to left would otherwise leave the right lamps lit.
    setAll(leftInd, false);
    setAll(rightInd, false);
    // Pressing the active indicator again cancels it, and pressing another replaces it. From
    // LeftInd, a left press gives None and a right press gives RightInd.
    m_indicatorState = m_indicatorState == pressed ? IndState::None : pressed;
    show(LeftIndImage, m_indicatorState == IndState::LeftInd);
    show(RightIndImage, m_indicatorState == IndState::RightInd);
    show(DoubleIndImage, m_indicatorState == IndState::DoubleInd);
    // Comes after the state change, since the sound method reads the new state to decide between
    // starting and stopping the tick.
    playIndicatorSound();
}

void LightController::leftIndOn() { switchIndicator(IndState::LeftInd); }
void LightController::rightIndOn() { switchIndicator(IndState::RightInd); }
void LightController::doubleIndicators() { switchIndicator(IndState::DoubleInd); }

void LightController::IndicatorFunction() {
    switch (m_indicatorState) {
    case IndState::LeftInd: {
        // Worked out once and given to the whole side and its image, so a lamp that was out of
        // step falls in with the first one.
        const bool on = !firstOn(leftInd);
        setAll(leftInd, on);
        show(LeftIndImage, on);
        break;
    }
    case IndState::RightInd: {
        const bool on = !firstOn(rightInd);
        setAll(rightInd, on);
        show(RightIndImage, on);
        break;
    }
    case IndState::DoubleInd: {
        // Both sides blink in step with the left side's first lamp.
        const bool on = !firstOn(leftInd);
        setAll(leftInd, on);
        setAll(rightInd, on);
        show(DoubleIndImage, on);
        break;
    }
    case IndState::None:
        // Only lamps are cleared here; the images were already hidden by the press that led to
        // None.
        setAll(leftInd, false);
        setAll(rightInd, false);
        break;
    }
}

void LightController::update() {
    const VehicleController* car = carController.get();
    if (!car) return;
    // Direction is tested before the brake, so a negative direction lights the reverse lamps
    // whatever the brake input. Each branch writes both groups, which keeps a lamp from staying
    // lit after the state that called for it.
    if (car->direction() < 0) {
        setAll(BrakeLights, false);
        setAll(ReverseLights, true);
    } else if (car->brakeInput() > 0.0f) {
        setAll(BrakeLights, true);
        setAll(ReverseLights, false);
    } else {
        setAll(BrakeLights, false);
        setAll(ReverseLights, false);
    }
}

void LightController::frontLightsToggle() {
    // Called without looking at isLightOn, so switching the lights off clicks just as switching
    // them on does.
    lightsOnSound();
    isLightOn = !isLightOn;
    setAll(frontLights, isLightOn);
    show(FullLightsImage, isLightOn);
}

// Builds a new object under the root, at the root's place, so the fully spatial sound travels with
// the vehicle. The scene holds the object and the caller gets only a pointer to its source. Timed
// removal needs a clip, because the delay is the clip's length.
AudioSource* LightController::CreateAudioSource(const std::string& audioName, float minDistance, float volume,
                                                AudioClip* audioClip, bool loop, bool playNow,
                                                bool destroyAfterFinished) {
    Transform& root = transform().root();
    SceneObject& o = sceneObject().scene().createObject(audioName, &root.sceneObject());
    o.transform().setPositionAndRotation(root.position(), root.rotation());
    AudioSource& source = o.addComponent<AudioSource>();
    source.playOnAwake = false;
    source.minDistance = minDistance;
    source.volume = volume;
    source.clip = audioClip;
    source.loop = loop;
    source.spatialBlend = 1.0f;
    if (playNow) source.play();
    if (destroyAfterFinished && audioClip) engine().destroy(o, audioClip->length());
    return &source;
}

void LightController::playHornSound() {
    // Nothing here resets hornSource, so the horn can sound again only once the reference reads as
    // empty after the timed removal. The clip loops, and that removal is what ends it after one
    // pass.
    if (!soundOn() || hornSource) return;
    hornSource = CreateAudioSource("hornSound", 5.0f, 1.0f, hornClip.get(), true, true, true);
}

void LightController::lightsOnSound() {
    if (!soundOn() || lightsOnSource) return;
    lightsOnSource = CreateAudioSource("lightsOnSound", 5.0f, 1.0f, lightsOnClip.get(), true, true, true);
}

void LightController::playParkSound() {
    if (!soundOn()) return;
    // A chime still sounding starts over.
    if (AudioSource* old = parkSource.get()) engine().destroyImmediate(old->sceneObject());
    parkSource = CreateAudioSource("parkSound", 5.0f, 1.0f, parkClip.get(), true, true, true);
}

void LightController::playIndicatorSound() {
    // Indicators off stops the tick whatever the sound setting: a tick left running while the sound
    // was off would be heard, with no indicator on, as soon as the sound came back.
    if (m_indicatorState == IndState::None) {
        // The tick loops and is created without timed removal, so destroying its object is what
        // ends it.
        if (AudioSource* tick = indicatorSource.get()) engine().destroyImmediate(tick->sceneObject());
        indicatorSource.reset();
        return;
    }
    // Changing from one indicator to another keeps the tick already running instead of starting a
    // second.
    if (!soundOn() || indicatorSource) return;
    indicatorSource = CreateAudioSource("indicatorSound", 5.0f, 1.0f, indicatorClip.get(), true, true, false);
}

void LightController::playBrakeSound() {
    if (!soundOn()) return;
    // A later press replaces the silent looping source instead of piling them up.
    if (AudioSource* old = brakeSource.get()) engine().destroy(old->sceneObject());
    brakeSource = CreateAudioSource("brakeSound", 5.0f, 0.0f, brakeClip.get(), true, true, false);
}

void LightController::playReverseSound() {
    if (AudioSource* old = reverseSource.get()) engine().destroy(old->sceneObject());
    // Created at volume 0, so it stays silent although the sound setting is not asked here.
    reverseSource = CreateAudioSource("reverseSound", 5.0f, 0.0f, reverseClip.get(), true, true, false);
}

} // namespace hh
