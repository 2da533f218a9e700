/*
 * Turns the slider value into a shifter position and passes it to the chosen vehicle, falling back
 * to the registered player vehicle.
 */
#include "platform/vehicle/vehicle_gear_button.h"

#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"

#include <algorithm>
#include <cmath>

namespace hh {

int VehicleGearButton::positionOf(float value) { return std::clamp(static_cast<int>(std::ceil(value * 2.0f)), 0, 2); }

VehicleController* VehicleGearButton::target() const {
    if (VehicleController* v = vehicle.get()) return v;
    return VehicleRegistry::of(engine()).playerVehicle();
}

void VehicleGearButton::changeGear(int position) {
    if (positionOf(sliderValue) == m_adopted) return;
    if (VehicleController* v = target()) v->setDirectionGear(position);
}

void VehicleGearButton::readSlider() {
    m_adopted = positionOf(sliderValue);
    VehicleController* v = target();
    if (!v) return;
    v->semiAutomaticGear = true;
    v->setDirectionGear(m_adopted);
}

} // namespace hh
