/*
 * Each fixed step runs one of two stages for the player's truck. While the trailer waits to be
 * coupled, a path is planned once and the pilot follows it backwards; once it no longer waits, the
 * settling stage brakes and gets the gearbox into a forward direction. Setting m_handedOver ends
 * that stage, and drivesNow() then turns false.
 */
#include "autoplay/trailer_bot.h"

#include "gameplay/game_controller_script.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_trailer.h"

#include <cmath>
#include "vehicle/trailer_coupling.h"

namespace hh {

bool TrailerBot::findParts() {
    // Found once: the level's objects do not change while it is played.
    if (!m_looked) {
        // Set before the searches, so a level without these parts is searched once and the bot
        // then stays idle.
        m_looked = true;
        m_attach = engine().findObjectOfType<AttachTrailer>();
        m_panel = engine().findObjectOfType<VehicleInputPanel>();
        m_controller = engine().findObjectOfType<GameControllerScript>();
    }
    return m_attach && m_panel && m_controller;
}

// False until findParts() has run, because m_attach is still null; fixedUpdate() therefore calls
// that first.
bool TrailerBot::waitingToCouple() const {
    const AttachTrailer* a = m_attach.get();
    const VehicleTrailer* t = a ? a->truckTrailer.get() : nullptr;
    return t && !t->isAttached() && !a->dontAttach && !a->autoAttach;
}

// The attempt count keeps a trailer that was never backed onto, such as one attached from the
// start, out of this stage.
bool TrailerBot::settling() const { return m_attempts > 0 && !m_handedOver && !waitingToCouple(); }

bool TrailerBot::drivesNow() const { return waitingToCouple() || settling(); }

std::string TrailerBot::describeState() const {
    if (!drivesNow()) return "trailer: hauling";
    return "trailer: backing up, attempt " + std::to_string(m_attempts);
}

void TrailerBot::fixedUpdate() {
    if (!findParts() || !drivesNow()) return;
    GameControllerScript* gc = m_controller.get();
    VehicleController* truck = VehicleRegistry::of(engine()).playerVehicle();
    VehicleInputPanel* panel = m_panel.get();
    if (!truck || gc->currentState != GameState::isGamePlay || !truck->engineRunning()) return;
    if (settling()) {
        VehicleInputs in;
        // The speed is negative while rolling back, hence the abs: at -1.2 the brake is full and
        // the handbrake off, at -0.2 the handbrake takes over.
        const bool stopped = std::abs(truck->signedForwardSpeed()) < 0.3f;
        in.brake = stopped && truck->gearboxMode() == GearboxMode::Automatic ? 0.0f : 1.0f;
        in.handbrake = stopped;
        panel->setExternalInput(in);
        if (!stopped) return;
        if (truck->gearboxMode() == GearboxMode::Manual) {
            // One shift at a time: a new one is asked for only when the last has finished, over as
            // many steps as that takes.
            if (truck->currentGear() < 1 && !truck->engineAndGearbox().shifting()) panel->shiftUp();
            if (truck->currentGear() < 1) return;
        } else if (truck->gearboxMode() != GearboxMode::Automatic && truck->direction() < 0) {
            truck->setDirectionGear(0);
        }
        // Until the direction reads forward, the next step comes through here again with the truck
        // held.
        m_handedOver = truck->direction() > 0;
        return;
    }
    if (!m_pilot.hasPath()) {
        // Back straight along the trailer's line until the truck's jaw is under the drawbar's eye.
        const VehicleTrailer* trailer = m_attach->truckTrailer.get();
        const Transform& tt = trailer->transform();
        // The goal is where the truck's origin must be, not its jaw. With both facing +z, the eye
        // at z 10 and the hitch point at -2, the origin belongs at 12; the extra metre makes it
        // 11, so the path runs on past the meeting point.
        const Vec3 eye = tt.transformPoint(trailer->hitchPoint);
        const Vec3 along = tt.forward();
        const Vec3 goal = eye - truck->transform().rotation() * truck->hitchPoint - along * 1.0f;
        const Vec3 from = truck->transform().position();
        m_pilot.setPath({{from, true}, {goal + along * 0.01f, true}, {goal, true}}, 1.3f);
        ++m_attempts;
    }
    if (m_pilot.drive(*truck, *panel, engine().time().fixedDeltaTime()) && m_attempts < 4) {
        // Stopped short of the coupling: pull forward and try again.
        const Vec3 from = truck->transform().position();
        m_pilot.setPath({{from, false}, {from + truck->transform().flatForward() * 6.0f, false}}, 1.5f);
    }
}

} // namespace hh
