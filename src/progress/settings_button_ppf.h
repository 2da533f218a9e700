// A settings control that shows and cycles one stored setting: a toggle, or a label or picture that
// steps through three values.
#pragma once

#include "platform/core/component.h"

#include <string>
#include <vector>

namespace hh {

class Image;
class Text;
class Toggle;

class SettingsButtonPPF : public Component {
public:
    enum class buttonType { Toggle = 0, Text = 1, Image = 2 };

    buttonType currentButtonType = buttonType::Toggle;
    std::string prefsEntry;
    Ref<Toggle> theToggle;
    Ref<Text> theText;
    std::vector<std::string> theStrings;
    Ref<Image> theImage;
    std::vector<std::string> theSprites;

    void onEnable() override;
    void HandleClick();
    int lastStored() const { return counter; }

private:
    int counter = 0;
};

/// Haptic cues bound to scene events; a desktop has nothing to vibrate, so each does nothing.
class DeviceVibrationController : public Component {
public:
    void HapticOnSuccess() {}
    void HapticOnFailure() {}
    void HapticOnSpeedBump() {}
    void HapticOnGearChange() {}
    void HapticOnTouchReleasedOrBrake() {}
    void HapticOnCollission() {}
    void SimpleVibrate() {}
};

/// The frame-time readout of development builds, drawn over the interface.
class FPSDisplay : public Component {
public:
    void onEnable() override;
    void update() override;
    /// "{ms} ms ({fps} fps)" with one decimal of milliseconds and whole frames per second.
    std::string label() const;
    /// The line under it: the side of the shadow map the last frame used, "no shadow map" without one.
    std::string shadowLabel() const;
    float smoothedSeconds() const { return deltaTime; }

private:
    float deltaTime = 0.0f;
};

} // namespace hh
