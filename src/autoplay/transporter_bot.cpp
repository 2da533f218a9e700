/*
 * The mission's phase decides each fixed step. Outside DriveCar the bot holds the handbrake and
 * presses the button the mission offers; in DriveCar it steers the current car along a path laid
 * out in the rig's own frame. Whenever the car or the rig is not ready, it falls back to holding.
 */
#include "autoplay/transporter_bot.h"

#include "gameplay/game_controller_script.h"
#include "missions/car_transporter_controller.h"
#include "missions/transporter_mission.h"
#include "missions/transporter_rig.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/trailer_models.h"
#include "vehicle/shift_to_car.h"

namespace hh {

bool TransporterBot::findParts() {
    // A part absent at the first look is not searched for again, and fixedUpdate() then does
    // nothing.
    if (!m_looked) {
        m_looked = true;
        m_mission = engine().findObjectOfType<TransporterMission>();
        m_panel = engine().findObjectOfType<VehicleInputPanel>();
        m_controller = engine().findObjectOfType<GameControllerScript>();
    }
    return m_mission && m_panel && m_controller;
}

// Also false before the first findParts(), while m_mission is null.
bool TransporterBot::drivesNow() const {
    const TransporterMission* m = m_mission.get();
    return m && m->phase() != TransporterMission::Phase::Done;
}

std::string TransporterBot::describeState() const {
    const TransporterMission* m = m_mission.get();
    if (!m) return "transporter: none";
    return "transporter: " + TransporterMission::phaseName(m->phase()) + ", car " + std::to_string(m->currentCar() + 1);
}

// Starts from default inputs, so nothing from the pilot's last step carries over.
void TransporterBot::hold(VehicleInputPanel& panel) {
    VehicleInputs in;
    in.handbrake = true;
    panel.setExternalInput(in);
}

void TransporterBot::fixedUpdate() {
    if (!findParts() || !drivesNow()) return;
    TransporterMission& mission = *m_mission;
    VehicleInputPanel& panel = *m_panel;
    GameControllerScript* gc = m_controller.get();
    VehicleController* driven = VehicleRegistry::of(engine()).playerVehicle();
    const float dt = engine().time().fixedDeltaTime();
    if (!driven || gc->currentState != GameState::isGamePlay) return;
    const TransporterLoading* loading = mission.loading.get();
    const TransporterRig* rig = loading ? loading->animatorController.get() : nullptr;
    if (!rig) return;

    if (mission.phase() != TransporterMission::Phase::DriveCar) {
        hold(panel);
        m_waited += dt;
        Button* next = mission.nextButton();
        // The clock also runs while the rig moves and restarts at each click, so pressPause is the
        // least time between two presses. After a move that took longer, the next press comes as
        // soon as the rig is still and the button can be pressed.
        if (next && !rig->moving() && m_waited >= pressPause && next->isPressable()) {
            next->click();
            m_waited = 0.0f;
        }
        return;
    }
    m_waited = 0.0f;
    const int car = mission.currentCar();
    // The index is checked before the array is read; outside 0 to 2 the car is null and the bot
    // holds.
    const ShiftToCar* shift = car >= 0 && car < 3 ? mission.cars[static_cast<size_t>(car)].get() : nullptr;
    VehicleController* carVehicle = shift ? shift->vehicle.get() : nullptr;
    if (!carVehicle || driven != carVehicle || !carVehicle->canControl || !carVehicle->engineRunning() || rig->moving()) {
        hold(panel);
        return;
    }
    // Planned once per car, from where it stands when it is first ready; later steps follow the
    // same path.
    if (m_drivenCar.get() != carVehicle) {
        // Onto the transporter's middle line well behind it, then straight up the ramps past the slot.
        const Transform& frame = rig->transform();
        // Both targets have x 0 in the rig's frame, so the path follows the rig wherever it is
        // parked. A slot at z 4 gives an end point at 6.5, so the car is still being driven as it
        // reaches the slot.
        const float slotZ = TransporterModel::slotPosition(car).z;
        const Vec3 from = carVehicle->transform().position();
        m_pilot.setPath({{from}, {frame.transformPoint({0.0f, 0.0f, TransporterModel::approach(car).z})},
                         {frame.transformPoint({0.0f, 0.0f, slotZ + 2.5f})}},
                        2.0f);
        m_drivenCar = carVehicle;
    }
    // The pilot's result is not used: driving stops when the mission leaves DriveCar or a check
    // above fails.
    m_pilot.drive(*carVehicle, panel, dt);
}

} // namespace hh
