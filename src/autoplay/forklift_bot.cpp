/*
 * Drives a forklift through its pallets, one after another, using the vehicle's input panel for
 * the pedals and the canvas buttons for the forks. Every drive goes through drivePath(), and the
 * goTo methods and backOff() set the phase that belongs to their path. fixedUpdate() asks the
 * pilot for a command, lets the current phase react to the load's state or replace the command,
 * and hands the result to the panel. After setting a pallet down it backs off, then goes for the
 * next one.
 */
#include "autoplay/forklift_bot.h"

#include "missions/forklift_controller.h"
#include "missions/mission_progress.h"
#include "platform/ui/canvas.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"

#include <cstdio>

namespace hh {

namespace {
constexpr float kTravelHeight = 0.45f; // forks raised this far to carry a load across the yard
constexpr float kDriveSpeed = 2.5f;    // m/s between pallets and pads
constexpr float kCreepSpeed = 1.0f;    // m/s into a pallet and onto a pad

Vec3 forwardOf(float yaw) { return eulerToQuat({0.0f, yaw, 0.0f}) * kForward; }
} // namespace

// Without a progress object the mission counts as unfinished, so the bot also claims control while
// find() is still searching.
bool ForkliftBot::drivesNow() const {
    const MissionProgress* p = m_progress.get();
    return !p || !p->complete();
}

std::string ForkliftBot::describeState() const {
    static const char* names[] = {"waiting", "to load", "lift", "to marker", "lower", "back off", "done"};
    char buf[120];
    std::snprintf(buf, sizeof buf, "forklift %s, load %zu, forks %.2f", names[static_cast<int>(m_phase)], m_load, forkHeight());
    return buf;
}

float ForkliftBot::forkHeight() const {
    const ForkliftController* lift = m_lift.get();
    return lift && lift->forks ? lift->forks->localPosition().y : 0.0f;
}

bool ForkliftBot::find() {
    if (m_lift) return true;
    // Searched for twice a second at most, and only until it is found.
    m_sinceSearch += engine().time().fixedDeltaTime();
    if (m_sinceSearch < 0.5f) return false;
    m_sinceSearch = 0.0f;
    ForkliftController* lift = findInOpenLevel<ForkliftController>(engine());
    if (!lift) return false;
    m_lift = lift;
    m_vehicle = lift->getComponent<VehicleController>();
    m_progress = lift->getComponentInParent<MissionProgress>();
    m_panel = findInOpenLevel<VehicleInputPanel>(engine());
    // m_load indexes this list together with setup.loads and setup.markers, so the pickups have to
    // come in the setup's order.
    if (Transform* parent = lift->transform().parent())
        for (ForkliftPickup* p : parent->sceneObject().getComponentsInChildren<ForkliftPickup>()) m_loads.emplace_back(p);
    return true;
}

void ForkliftBot::drivePath(std::vector<PathPoint> points, float speed) {
    // The order matters: points are inserted first so that limits exist about every metre, then
    // the cap and bends lower them, and braking is planned from the result. With a creep point of
    // 1 m/s, the point 1 m before it is then limited to sqrt(1 + 2 · 1.2), about 1.84 m/s.
    points = densify(points, 1.0f);
    limitSpeedsForBends(points, 1.0f, speed);
    DrivingPath path(points);
    path.planSpeeds(1.2f);
    m_pilot.maxSpeed = speed;
    m_pilot.minLookahead = 2.5f;
    m_pilot.lookaheadPerSpeed = 0.8f;
    m_pilot.setPath(std::move(path));
    m_phaseSeconds = 0.0f;
}

void ForkliftBot::goToLoad() {
    const GroundPose& load = setup.loads[m_load];
    const Vec3 dir = forwardOf(load.yaw);
    const Vec3 from = m_vehicle->transform().position();
    // Line up behind the pallet on its axis and drive straight in until it sits on the forks.
    drivePath({{from}, {load.position - dir * 7.0f}, {load.position - dir * 4.0f, false, kCreepSpeed},
               {load.position + dir * 0.5f, false, kCreepSpeed}},
              kDriveSpeed);
    m_phase = Phase::ToLoad;
}

void ForkliftBot::goToMarker() {
    const GroundPose& pad = setup.markers[m_load];
    const Vec3 dir = forwardOf(pad.yaw);
    // Stop with the load (on the forks, ahead of the forklift's middle) over the pad.
    const float ahead = m_lift->forks ? m_lift->forks->localPosition().z : 2.0f;
    // With the forks 2 m ahead of the forklift's origin, it stops 2 m short of the pad's centre.
    const Vec3 stop = pad.position - dir * ahead;
    const Vec3 from = m_vehicle->transform().position();
    std::vector<PathPoint> pts{{from}};
    // The line-up point 5 m before the stop is used only if it lies more than half a metre ahead,
    // measured along the pad's direction. Otherwise the path would double back to reach it.
    if (glm::dot(stop - dir * 5.0f - from, dir) > 0.5f) pts.push_back({stop - dir * 5.0f});
    pts.push_back({stop, false, kCreepSpeed});
    drivePath(std::move(pts), kDriveSpeed);
    m_phase = Phase::ToMarker;
}

void ForkliftBot::backOff() {
    const Vec3 from = m_vehicle->transform().position();
    const Vec3 f = m_vehicle->transform().flatForward();
    // Both points are marked reverse, so the path holds no change of direction and planSpeeds()
    // puts no stop at its start.
    drivePath({{from, true}, {from - f * 5.0f, true}}, kCreepSpeed * 1.5f);
    m_phase = Phase::BackOff;
}

void ForkliftBot::fixedUpdate() {
    if (!find() || setup.loads.empty()) return;
    ForkliftController* lift = m_lift.get();
    VehicleController* vehicle = m_vehicle.get();
    VehicleInputPanel* panel = m_panel.get();
    if (!lift || !vehicle || !panel) return;
    if (!drivesNow()) {
        // Input is cleared only on entering Done; later steps leave the panel alone, so whoever
        // drives next isn't overridden.
        if (m_phase != Phase::Done) {
            m_finger.release();
            panel->clearExternalInput();
            m_phase = Phase::Done;
        }
        return;
    }
    const float dt = engine().time().fixedDeltaTime();
    m_phaseSeconds += dt;
    SceneObject* buttons = lift->controllerCanvas ? &lift->controllerCanvas->sceneObject() : nullptr;
    if (m_phase == Phase::Waiting) {
        // All three must hold before the first path is planned, because goToLoad() starts it from
        // where the forklift stands now.
        if (!lift->isInitiated || VehicleRegistry::of(engine()).playerVehicle() != vehicle || !vehicle->engineRunning()) return;
        m_load = 0;
        goToLoad();
    }
    ForkliftPickup* load = m_load < m_loads.size() ? m_loads[m_load].get() : nullptr;
    if (!load) return;

    // The command comes from the path as it was before the switch; a path set below takes effect
    // on the next step.
    PilotCommand cmd = m_pilot.update(pilotStateOf(*vehicle), dt);
    switch (m_phase) {
    case Phase::ToLoad:
        if (load->carried()) {
            m_phase = Phase::Lift;
            // m_retries allows three new approaches per pallet. After that the forklift stays at
            // the end of its path, still waiting for the load to be carried.
            m_phaseSeconds = 0.0f;
        } else if (cmd.arrived && m_retries < 3) {
            // Went past it: back off and line up again.
            ++m_retries;
            backOff();
        }
        break;
    case Phase::Lift:
        // The forklift must stand while the forks move, so the pilot's command is replaced with an
        // empty one marked as arrived.
        cmd = PilotCommand{};
        cmd.arrived = true;
        if (forkHeight() < kTravelHeight) {
            m_finger.hold(buttons, "ForksUp");
        } else {
            m_finger.release();
            goToMarker();
        }
        break;
    case Phase::ToMarker:
        if (!load->carried()) backOff(); // set down on the way (the pad came first)
        else if (cmd.arrived) {
            m_phase = Phase::Lower;
            m_phaseSeconds = 0.0f;
        }
        break;
    case Phase::Lower:
        cmd = PilotCommand{};
        cmd.arrived = true;
        // Lowering is ended by the load letting go, not by a fork height, so pads of different
        // heights need no setting.
        if (load->carried()) {
            m_finger.hold(buttons, "ForksDown");
        } else {
            m_finger.release();
            backOff();
        }
        break;
    case Phase::BackOff:
        if (cmd.arrived) {
            // While oneTimePickup is false the same pallet is tried again; once it is true the
            // next one follows. After the last pallet neither branch applies, and the forklift
            // waits here until the progress is complete.
            if (!load->oneTimePickup) {
                goToLoad(); // the retry of a pallet the forks missed
            } else if (m_load + 1 < m_loads.size() && m_load + 1 < setup.loads.size()) {
                ++m_load;
                m_retries = 0;
                goToLoad();
            }
        }
        break;
    default: break;
    }
    panel->setExternalInput(pedalsFor(*vehicle, *panel, cmd));
}

} // namespace hh
