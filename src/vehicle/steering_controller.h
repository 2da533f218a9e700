// SteeringController: the hold-to-drive pedal of the portrait parking game. A finger on it drives;
// lifting it brakes fully until the next touch.
#pragma once

#include "platform/ui/selectable.h"

namespace hh {

class DeviceVibrationController;
class VehicleInputPanel;

class SteeringController : public Selectable {
public:
    float gasInput = 0.0f;
    float brakeInput = 0.0f;
    Ref<DeviceVibrationController> hapticFeedback;
    /// The panel that takes the pedals in portrait play.
    Ref<VehicleInputPanel> panel;

    UiWidgetKind kind() const override { return UiWidgetKind::Button; }

protected:
    void onPressed() override;
    void onReleased() override;

private:
    void pushPedals();
};

} // namespace hh
