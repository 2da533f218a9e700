// The player vehicle's lamps and short sounds: indicators and hazard lights that blink with their
// heads-up images, head lights, brake and reverse lamps from the vehicle's state, horn, lights switch,
// parking chime, brake and reverse sounds.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

#include <string>
#include <vector>

namespace hh {

class AudioSource;
class VehicleController;

class LightController : public Component {
public:
    enum class IndState { LeftInd = 0, RightInd = 1, DoubleInd = 2, None = 3 };

    LightController();

    Ref<SceneObject> LeftIndImage, RightIndImage, DoubleIndImage, FullLightsImage;
    std::vector<Ref<SceneObject>> leftInd, rightInd, frontLights, BrakeLights, ReverseLights;
    bool isLightOn = false;
    Ref<AudioClip> reverseClip, brakeClip, hornClip, indicatorClip, lightsOnClip, parkClip;

    void start() override;
    void update() override;

    void leftIndOn();
    void rightIndOn();
    void doubleIndicators();
    void frontLightsToggle();
    void playHornSound();
    void playBrakeSound();
    void playReverseSound();
    void playParkSound();
    void lightsOnSound();
    void playIndicatorSound();
    void handbrakeSound() {}
    AudioSource* CreateAudioSource(const std::string& audioName, float minDistance, float volume, AudioClip* audioClip,
                                   bool loop, bool playNow, bool destroyAfterFinished);

    IndState indicatorState() const { return m_indicatorState; }

private:
    void IndicatorFunction();
    void switchIndicator(IndState pressed);
    bool soundOn() const;

    IndState m_indicatorState = IndState::None;
    Ref<VehicleController> carController;
    Ref<AudioSource> reverseSource, brakeSource, hornSource, indicatorSource, lightsOnSource, parkSource;
};

} // namespace hh
