// VehicleGearButton: the dashboard's forward / neutral / reverse shifter of the semi-automatic
// gearbox, driven by a slider. The slider's position is its value times two, rounded up: 0 forward
// (first gear), 1 neutral, 2 reverse.
#pragma once

#include "platform/core/component.h"

namespace hh {

class VehicleController;

class VehicleGearButton : public Component {
public:
    /// The shifter slider's value, 0 to 1, written by the interface.
    float sliderValue = 0.0f;
    /// The vehicle it shifts; empty for the registered player vehicle.
    Ref<VehicleController> vehicle;

    static int positionOf(float sliderValue);

    /// Puts the vehicle in the gear of `position`, but only while the slider stands somewhere other
    /// than where the control last settled.
    void changeGear(int position);
    /// Settles on the slider's position: semi-automatic shifting, and the gear of that position.
    void readSlider();
    int adoptedPosition() const { return m_adopted; }

private:
    VehicleController* target() const;
    int m_adopted = 0;
};

} // namespace hh
