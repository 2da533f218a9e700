/*
 * Turns touch and release into opposite gas and brake values of 1 or 0 and hands both to the
 * panel.
 */
#include "vehicle/steering_controller.h"

#include "platform/vehicle/vehicle_input_panel.h"
#include "progress/settings_button_ppf.h"

namespace hh {

void SteeringController::onPressed() {
    gasInput = 1.0f;
    brakeInput = 0.0f;
    pushPedals();
}

void SteeringController::onReleased() {
    // A brake already at 1 means an earlier release, so repeats give no second pulse.
    if (brakeInput == 0.0f) {
        if (DeviceVibrationController* h = hapticFeedback.get()) h->HapticOnTouchReleasedOrBrake();
    }
    brakeInput = 1.0f;
    gasInput = 0.0f;
    pushPedals();
}

void SteeringController::pushPedals() {
    if (VehicleInputPanel* p = panel.get()) p->setPortraitPedals(gasInput, brakeInput);
}

} // namespace hh
