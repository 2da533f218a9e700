// A car's slot on a transporter deck: once armed, the first player car that drives into it is taken
// out of the player's hands, locked to the deck and drawn onto the slot; the final slot completes the
// loading operation.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

namespace hh {

class CarTransporterController;
class CarTransporterTwoController;
class VehicleController;

class CarTransporterPickup : public Component {
public:
    CarTransporterPickup();

    CallbackList onPickup;
    CallbackList onPickupAfer1sec;
    bool canPickCar = false;
    bool isFinalOne = false;
    bool isNewTransporterLevel = false;
    Ref<CarTransporterController> controller;
    Ref<CarTransporterTwoController> newController;

    /// Shows the slot and arms it 2 s later.
    void EnableSelf();
    void PickupAllowed();
    void CloseSelf();
    /// The car it has taken, if any.
    VehicleController* car() const { return m_car.get(); }

    void onTriggerEnter(Collider& other) override;

private:
    Ref<VehicleController> m_car;
};

} // namespace hh
