/*
 * Keeps the gearbox mode and control scheme in step between the preference store, the vehicle
 * settings and the panel. Stored numbers are reduced to known modes or schemes before they reach
 * the settings, both at level start and when the panel opens. A choice on the panel is saved and
 * applied at once. For the gearbox the store is the source the panel reads back, so a new mode has
 * to be written before the display is refreshed.
 */
#include "vehicle/toggle_controls.h"

#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "progress/prefs_manager.h"

namespace hh {

namespace {
constexpr const char* kGearKey = "GearBoxEntry";
constexpr const char* kControlsKey = "Controls_Type";
} // namespace

// Values such as -1 or 7 become 2, so callers have just three modes to handle.
int normalisedGearboxEntry(int stored) { return stored == 0 || stored == 1 ? stored : 2; }

const char* gearboxModeLabel(int mode) {
    switch (normalisedGearboxEntry(mode)) {
    case 0: return "Manual Gear";
    case 1: return "Semi auto Gear";
    default: return "Automatic Gear";
    }
}

void applyGearboxMode(VehicleSettings& settings, int mode) {
    mode = normalisedGearboxEntry(mode);
    // The two flags split the three modes: 0 sets both false, 1 shifts by itself but leaves
    // reverse to the driver, and 2 sets both true.
    settings.automaticGear = mode != 0;
    settings.autoReverse = mode == 2;
}

MobileController mobileControllerFor(ControlsType type) {
    switch (type) {
    case ControlsType::Buttons: return MobileController::TouchScreen;
    case ControlsType::SteeringWheel: return MobileController::SteeringWheel;
    case ControlsType::Tilt: return MobileController::Gyro;
    }
    // Reached only when a number outside the enumerators was cast to the type.
    return MobileController::TouchScreen;
}

void restoreDrivingSettings(Engine& engine) {
    VehicleSettings& s = VehicleSettings::of(engine);
    PreferenceStore& store = PrefsManager::store();
    // A missing key and a bad value differ: no key gives 1, semi-automatic, while a stored 9 is
    // normalised to 2, automatic.
    applyGearboxMode(s, store.hasKey(kGearKey) ? store.getInt(kGearKey) : 1);
    const int type = store.getInt(kControlsKey, 0);
    // A scheme from a newer build, or a broken save, falls back to the buttons.
    const ControlsType scheme = type == 1 ? ControlsType::SteeringWheel : type == 2 ? ControlsType::Tilt : ControlsType::Buttons;
    s.setMobileController(mobileControllerFor(scheme));
}

void ToggleControls::onEnable() {
    switch (VehicleSettings::of(engine()).mobileController) {
    case MobileController::TouchScreen:
        if (Toggle* t = ButtonToggle.get()) t->setIsOn(true);
        if (Toggle* t = TiltToggle.get()) t->setIsOn(false);
        if (Toggle* t = SteerToggle.get()) t->setIsOn(false);
        break;
    case MobileController::Gyro:
        if (Toggle* t = TiltToggle.get()) t->setIsOn(true);
        break;
    case MobileController::SteeringWheel:
        if (Toggle* t = SteerToggle.get()) t->setIsOn(true);
        break;
    case MobileController::Joystick: break;
    }
    // Must follow the switch above, because whether the tilt toggle can be used depends on whether
    // it is on.
    showTiltAvailability();
    GearboxGUI();
}

void ToggleControls::update() { showTiltAvailability(); }

void ToggleControls::showTiltAvailability() {
    // A pad with a motion sensor may be plugged in while the panel is open.
    const bool available = engine().input().tiltAvailable;
    // A tilt toggle that is already on stays usable without a sensor, so losing the sensor does
    // not lock it.
    if (Toggle* t = TiltToggle.get()) t->interactable = available || t->isOn();
    if (Text* why = tiltUnavailableText.get()) why->text = available ? "" : "Tilt needs a motion sensor (none found)";
}

void ToggleControls::setScheme(ControlsType type) {
    VehicleSettings::of(engine()).setMobileController(mobileControllerFor(type));
    // The enumerator's number is the saved format that restoreDrivingSettings reads, so
    // renumbering the enum would change the meaning of existing saves.
    PrefsManager::store().setInt(kControlsKey, static_cast<int>(type));
}

void ToggleControls::SteeringControls(bool on) {
    // Only switching on selects a scheme. A toggle going off must not overwrite the scheme chosen
    // with another one.
    if (on) setScheme(ControlsType::SteeringWheel);
    engine().log().info("SteeringControlsGOT CALLED");
}

void ToggleControls::TiltControls(bool on) {
    if (on) setScheme(ControlsType::Tilt);
    engine().log().info("TILTControlsGOT CALLED");
}

void ToggleControls::ButtonControls(bool on) {
    if (on) setScheme(ControlsType::Buttons);
    engine().log().info("BUTTON ControlsGOT CALLED");
}

void ToggleControls::showMode(int mode) {
    mode = normalisedGearboxEntry(mode);
    if (Image* img = gearboxImage.get()) img->sprite = mode == 0 ? manualSprite : mode == 1 ? semiSprite : AutoSprite;
    if (Text* t = gearText.get()) t->text = gearboxModeLabel(mode);
}

// Applies the mode as well as showing it. With nothing stored it uses mode 1 and leaves the store
// unwritten.
void ToggleControls::GearboxGUI() {
    PreferenceStore& store = PrefsManager::store();
    if (store.hasKey(kGearKey)) {
        m_oldIndex = normalisedGearboxEntry(store.getInt(kGearKey));
        // Shown and applied alike, so what the panel says is how the vehicle drives.
        applyGearboxMode(VehicleSettings::of(engine()), m_oldIndex);
    } else {
        m_oldIndex = 1;
        applyGearboxMode(VehicleSettings::of(engine()), 1);
    }
    showMode(m_oldIndex);
}

void ToggleControls::GearChange() {
    // Wraps after the last mode: 0 to 1, 1 to 2, and 2 to 0, since 2 + 1 exceeds 2.
    m_oldIndex = m_oldIndex + 1 > 2 ? 0 : m_oldIndex + 1;
    // Saved before GearboxGUI runs, which reloads m_oldIndex from the store and would otherwise
    // bring back the previous mode.
    PrefsManager::store().setInt(kGearKey, m_oldIndex);
    applyGearboxMode(VehicleSettings::of(engine()), m_oldIndex);
    GearboxGUI();
}

} // namespace hh
