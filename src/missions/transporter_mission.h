// The order of a car-transporter level: the doors (on the enclosed kind), the top deck for the first
// two cars, the bottom deck for the third, each car handed to the player in turn and taken back once it
// stands in its slot, control given back to the truck in between, and the doors closed at the end.
// The panel's buttons call the Press... operations; the slots report here.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

#include <array>
#include <string>

namespace hh {

class Button;
class CarTransporterPickup;
class CarTransporterTwoController;
class MissionProgress;
class ShiftToCar;
class TransporterLoading;
class VehicleController;

class TransporterMission : public Component {
public:
    enum class Phase { Idle, OpenDoors, OpenTop, DriveCar, CloseTop, OpenBottom, CloseDoors, Done };

    Ref<TransporterLoading> loading;
    /// Set on the enclosed kind.
    Ref<CarTransporterTwoController> withDoors;
    std::array<Ref<ShiftToCar>, 3> cars;
    std::array<Ref<CarTransporterPickup>, 3> slots;
    Ref<MissionProgress> progress;
    /// The truck the player drives between cars.
    Ref<VehicleController> truck;
    /// The panel's buttons, for whoever presses them.
    Ref<Button> openDoorButton, closeDoorButton, openTopButton, closeTopButton, openBottomButton;
    /// Seconds from a deck's opening to the car being handed over (the ramp's swing).
    float handOverDelay = 1.6f;
    /// Run once every car is loaded and the transporter closed.
    CallbackList onLoaded;

    /// Starts the operation with the truck as the player vehicle.
    void Begin(VehicleController& playerTruck);
    void PressOpenDoors();
    void PressOpenTop();
    void PressCloseTop();
    void PressOpenBottom();
    void PressCloseDoors();

    Phase phase() const { return m_phase; }
    /// The car being driven now or next (0 to 2), 3 once all are loaded.
    int currentCar() const { return m_car; }
    /// The button the player is expected to press now, if any.
    Button* nextButton() const;
    static std::string phaseName(Phase p);

private:
    void carLoaded(int car);
    void handOver(int car, float delay);
    void backToTruck();
    void finish();

    Phase m_phase = Phase::Idle;
    int m_car = 0;
};

} // namespace hh
