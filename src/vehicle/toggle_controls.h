// ToggleControls: the settings panel's driving choices: the gearbox mode (manual, semi-automatic,
// automatic) under "GearBoxEntry" and the control scheme (on-screen buttons, steering wheel, tilt)
// under "Controls_Type", both applied to the vehicle settings. Also the start-of-level step that
// restores both from the save.
#pragma once

#include "platform/core/component.h"
#include "platform/vehicle/vehicle_settings.h"

#include <string>

namespace hh {

class Image;
class Text;
class Toggle;

/// Gearbox modes as "GearBoxEntry" stores them; any other stored value acts as automatic.
enum class GearboxEntry { Manual = 0, SemiAuto = 1, Automatic = 2 };

/// 0, 1 or 2; anything else reads as 2.
int normalisedGearboxEntry(int stored);
/// "Manual Gear", "Semi auto Gear", "Automatic Gear".
const char* gearboxModeLabel(int mode);
/// Automatic gear and auto reverse as the mode sets them.
void applyGearboxMode(VehicleSettings& settings, int mode);

/// The control schemes as "Controls_Type" stores them.
enum class ControlsType { Buttons = 0, SteeringWheel = 1, Tilt = 2 };
MobileController mobileControllerFor(ControlsType type);

/// At the start of a level: the stored gearbox mode (semi-automatic when none is stored; nothing is
/// written) and the stored control scheme, applied to the vehicle settings.
void restoreDrivingSettings(Engine& engine);

class ToggleControls : public Component {
public:
    Ref<Toggle> SteerToggle;
    Ref<Toggle> TiltToggle;
    Ref<Toggle> ButtonToggle;
    Ref<Image> gearboxImage;
    Ref<Text> gearText;
    std::string manualSprite = "gear_manual";
    std::string semiSprite = "gear_semi";
    std::string AutoSprite = "gear_auto";
    /// Says why the tilt scheme cannot be chosen on this device (no motion sensor).
    Ref<Text> tiltUnavailableText;

    int oldIndex() const { return m_oldIndex; }

    void onEnable() override;
    void update() override;

    void SteeringControls(bool on);
    void TiltControls(bool on);
    void ButtonControls(bool on);
    /// Next gearbox mode: manual, semi-automatic, automatic, manual ...
    void GearChange();
    void GearboxGUI();

private:
    void setScheme(ControlsType type);
    void showMode(int mode);
    void showTiltAvailability();
    int m_oldIndex = 1;
};

} // namespace hh
