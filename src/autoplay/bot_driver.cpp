#include "autoplay/bot_driver.h"

#include "autoplay/mission_bot.h"

#include "gameplay/checkpoint.h"
#include "gameplay/destinations.h"
#include "gameplay/game_controller_script.h"
#include "gameplay/level.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"
#include "progress/prefs_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hh {

namespace {
constexpr float kStuckSeconds = 3.0f;
constexpr float kWideOfLine = 0.8f; // metres off the planned line
constexpr float kTurnRoom = 1.1f;   // a turn planned this much wider than the tightest the vehicle drives

} // namespace

VehicleInputPanel* BotDriver::controls() {
    if (!m_controls) m_controls = engine().findObjectOfType<VehicleInputPanel>();
    return m_controls.get();
}

void BotDriver::start() {
    m_needPlan = true;
    m_missionBot = getComponent<MissionBot>();
}

std::string BotDriver::describeState() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "along %.0f of %.0f m, off %.1f m, replans %d, stuck %.1f s", m_pilot.progress(),
                  m_pilot.path().length(), m_pilot.crossTrackError(), m_replans, m_stuckSeconds);
    return buf;
}

GameControllerScript* BotDriver::controller() const {
    if (!m_controller) m_controller = engine().findObjectOfType<GameControllerScript>();
    return m_controller.get();
}

void BotDriver::releaseControls() {
    if (VehicleInputPanel* p = controls()) {
        VehicleInputs idle;
        idle.brake = 1.0f;
        p->setExternalInput(idle);
    }
}

std::optional<std::vector<PathPoint>> BotDriver::roadRoute(const Vec3& from, const Vec3& heading,
                                                           const std::vector<Vec3>& stops, float turnRadius) const {
    std::vector<PathPoint> all;
    Vec3 at = from;
    Vec3 dir = heading;
    for (const Vec3& stop : stops) {
        auto leg = roads->route(at, dir, stop, turnRadius);
        if (!leg || leg->empty()) return std::nullopt;
        if (!all.empty()) leg->erase(leg->begin());
        all.insert(all.end(), leg->begin(), leg->end());
        // Go on facing the way the route arrived: the last stretch of a few metres, not the last
        // step (which may be a hair's breadth in any direction).
        for (size_t i = all.size(); i-- > 1;) {
            const Vec3 d = all.back().position - all[i - 1].position;
            if (glm::length(Vec2(d.x, d.z)) > 2.0f) {
                dir = glm::normalize(Vec3(d.x, 0.0f, d.z));
                break;
            }
        }
        at = stop;
    }
    return all;
}

void BotDriver::trackGuide(const Vec3& position) {
    if (!m_guide || m_guide->empty()) return;
    // The nearest guide point a little way on from the last one reached.
    const size_t from = m_guideIndex < 0 ? 0 : static_cast<size_t>(m_guideIndex);
    float best = 1e9f;
    int bestIndex = m_guideIndex;
    for (size_t i = from; i < std::min(m_guide->size(), from + 8); ++i) {
        const float d = glm::length(Vec2((*m_guide)[i].position.x - position.x, (*m_guide)[i].position.z - position.z));
        if (d < best && d < 4.0f) {
            best = d;
            bestIndex = static_cast<int>(i);
        }
    }
    m_guideIndex = bestIndex;
}

float BotDriver::turnRadiusOf(const VehicleController& vehicle) const {
    const float wheelbase = vehicle.wheelbase();
    if (wheelbase <= 0.5f) return 0.0f;
    // The lock narrows with speed, and the speed planned for a bend grows with its radius: a few
    // rounds find the radius that holds at its own speed.
    float radius = wheelbase;
    for (int i = 0; i < 4; ++i) {
        const float kmh = std::sqrt(bendAcceleration * radius) * 3.6f;
        const float lock = glm::mix(vehicle.maxSteerAngle, vehicle.highSpeedSteerAngle,
                                    std::clamp(kmh / std::max(vehicle.steerLimitSpeed, 1.0f), 0.0f, 1.0f));
        radius = wheelbase / std::tan(radians(std::max(lock, 5.0f)));
    }
    return radius * kTurnRoom;
}

bool BotDriver::plan(VehicleController& vehicle) {
    GameControllerScript* gc = controller();
    Level* level = gc ? gc->level.get() : nullptr;
    if (!level || !roads) return false;
    const Vec3 from = vehicle.transform().position();
    const Vec3 heading = vehicle.transform().flatForward();
    std::vector<PathPoint> pts;

    if (level->currentModeType == ModeType::Career) {
        // Every checkpoint not yet reached, then the destination bay.
        std::vector<Vec3> stops;
        Checkpoint* chain = level->checkpointManager.get();
        const int passed = chain ? chain->passed() : 0;
        const LevelController* lc = gc->levelController.get();
        const int index = lc ? static_cast<int>(std::find_if(lc->allLevels.begin(), lc->allLevels.end(),
                                                             [&](const Ref<Level>& l) { return l.get() == level; }) -
                                                lc->allLevels.begin())
                             : -1;
        if (content && index >= 0 && index < static_cast<int>(content->levels.size())) {
            const LevelEntry& entry = content->levels[static_cast<size_t>(index)];
            for (size_t i = static_cast<size_t>(std::max(passed, 0)); i < entry.checkpoints.size(); ++i)
                stops.push_back(entry.checkpoints[i]);
            stops.push_back(entry.destination.position);
        } else if (Transform* dest = level->destinationPoint.get()) {
            stops.push_back(dest->position());
        }
        auto route = roadRoute(from, heading, stops, turnRadiusOf(vehicle));
        if (!route) return false;
        pts = std::move(*route);
        m_plannedFor = chain ? chain->targetCheckpoint : Ref<Transform>();
    } else if (level->currentModeType == ModeType::FreeRoam || level->currentModeType == ModeType::Multiplayer) {
        // Wander: drive to the middle of a road somewhere, then pick another.
        const int roadCount = static_cast<int>(roads->edges().size());
        if (roadCount == 0) return false;
        auto route = roads->routeToRoad(from, heading, engine().random().range(0, roadCount), turnRadiusOf(vehicle));
        if (!route) return false;
        pts = std::move(*route);
    } else {
        // Parking: the level's guide line, which ends in the bay.
        const LevelController* lc = gc->levelController.get();
        int index = -1;
        if (lc) {
            for (size_t i = 0; i < lc->allLevels.size(); ++i)
                if (lc->allLevels[i].get() == level) index = static_cast<int>(i);
        }
        pts.push_back({from});
        if (content && index >= 0) {
            // From the guide point after the one reached so far (the start, on a first plan).
            const auto& guide = content->levels[static_cast<size_t>(index)].guide;
            const size_t first = m_guideIndex < 0 ? 0 : static_cast<size_t>(m_guideIndex) + 1;
            for (size_t i = first; i < guide.size(); ++i) pts.push_back({guide[i].position, guide[i].reverse});
            m_guide = &guide;
        }
        if (Transform* dest = level->destinationPoint.get()) {
            if (pts.size() == 1) pts.push_back({dest->position()});
            // A hard-parking bay is reached at its far end: drive on through it.
            if (level->currentModeType == ModeType::HardParking)
                pts.push_back({dest->position() + dest->flatForward() * 7.0f, pts.back().reverse});
        }
    }
    const bool parking = level->currentModeType == ModeType::EasyParking || level->currentModeType == ModeType::HardParking;
    // Between cones the bot creeps, as a careful player would.
    const float speed = parking ? parkingSpeed : cruiseSpeed;
    pts = densify(pts, 2.0f);
    limitSpeedsForBends(pts, bendAcceleration, speed);
    DrivingPath path(pts);
    path.planSpeeds(brakeDeceleration);
    m_pilot.maxSpeed = speed;
    m_pilot.setPath(std::move(path));
    ++m_replans;
    m_needPlan = false;
    m_stuckSeconds = 0.0f;
    return true;
}

void BotDriver::update() {
    GameControllerScript* gc = controller();
    if (!gc) return;
    if (!m_pressedEngine && gc->currentState == GameState::isGamePlay) {
        // The player's engine button.
        gc->toggleEngine();
        m_pressedEngine = true;
    }
}

void BotDriver::fixedUpdate() {
    GameControllerScript* gc = controller();
    VehicleController* vehicle = VehicleRegistry::of(engine()).playerVehicle();
    VehicleInputPanel* panel = controls();
    if (!gc || !vehicle || !panel) return;
    if (const MissionBot* mission = m_missionBot.get(); mission && mission->drivesNow()) {
        // The mission's moves have the controls; the route is planned afresh when they hand them back.
        m_needPlan = true;
        return;
    }
    if (gc->currentState != GameState::isGamePlay || !vehicle->engineRunning() || !vehicle->canControl) {
        releaseControls();
        return;
    }
    const Vec3 position = vehicle->transform().position();
    trackGuide(position);
    // Put back on a checkpoint, or the plan was made for another target: plan again.
    if (glm::length(position - m_lastPosition) > 6.0f) m_needPlan = true;
    m_lastPosition = position;
    if (m_needPlan && !plan(*vehicle)) {
        releaseControls();
        return;
    }

    const PilotState state = pilotStateOf(*vehicle);
    const float dt = engine().time().fixedDeltaTime();
    const PilotCommand cmd = m_pilot.update(state, dt);

    if (cmd.arrived) {
        const Level* level = gc->level.get();
        if (level && (level->currentModeType == ModeType::FreeRoam || level->currentModeType == ModeType::Multiplayer))
            m_needPlan = true; // on to the next place
    }

    const Level* playing = gc->level.get();
    const bool parkingLevel = playing && (playing->currentModeType == ModeType::EasyParking || playing->currentModeType == ModeType::HardParking);
    // The town's traffic: keep behind the car ahead and stop at red lights facing the vehicle.
    float safe = 1e6f;
    if (!cmd.reverse && !m_backingOff && m_traffic.refresh(engine())) safe = m_traffic.safeSpeed(*vehicle, trafficDeceleration, &m_pilot.path(), m_pilot.progress());
    m_holding = safe < 1.0f;

    // A vehicle that will not move although the bot drives it: back off a little the other way, then
    // plan again from where it stands.
    const bool trying = cmd.throttle > 0.3f && !cmd.arrived && !m_holding;
    m_stuckSeconds = trying && std::abs(state.speed) < 0.4f ? m_stuckSeconds + dt : 0.0f;
    // Backing off into a car behind would be worse than waiting.
    if (m_stuckSeconds > kStuckSeconds && !cmd.reverse && m_traffic.traffic() && !m_traffic.clearBehind(*vehicle, 16.0f))
        m_stuckSeconds = 0.0f;
    if (m_stuckSeconds > kStuckSeconds) {
        const bool back = !cmd.reverse;
        const Vec3 away = position + state.forward * (back ? -6.0f : 6.0f);
        DrivingPath backOff(densify({{position, back}, {away, back}}, 1.0f));
        backOff.planSpeeds(brakeDeceleration);
        m_pilot.setPath(std::move(backOff));
        m_stuckSeconds = 0.0f;
        m_needPlan = false;
        m_backingOff = true;
    }
    if (cmd.arrived && m_backingOff) {
        m_backingOff = false;
        m_needPlan = true;
    }

    // The pedals as the player would work them: with the automatic gearbox, holding the brake at a
    // standstill selects reverse, and in reverse the brake drives backwards and the throttle brakes.
    VehicleInputs in;
    in.steer = cmd.steer;
    const bool inReverse = vehicle->direction() < 0;
    if (vehicle->gearboxMode() == GearboxMode::Manual) {
        shiftManually(*vehicle, *panel, cmd.reverse, std::abs(state.speed) < 0.3f, dt);
    } else if (vehicle->gearboxMode() != GearboxMode::Automatic && cmd.reverse != inReverse && std::abs(state.speed) < 0.3f) {
        vehicle->setDirectionGear(cmd.reverse ? 2 : 0);
    }
    if (cmd.reverse == inReverse) {
        const bool swap = inReverse && vehicle->gearboxMode() == GearboxMode::Automatic;
        in.throttle = swap ? cmd.brake : cmd.throttle;
        in.brake = swap ? cmd.throttle : cmd.brake;
    } else if (cmd.reverse) {
        in.brake = 1.0f; // stop, then hold to select reverse
    } else if (vehicle->gearboxMode() == GearboxMode::Manual) {
        in.brake = 1.0f; // stand still while the gears go from reverse through neutral into first
    } else {
        in.throttle = std::abs(state.speed) > 0.3f ? 1.0f : 0.6f; // brake the backward roll, then go forward
    }
    // Wide of the line coming out of a turn: no more gas until back on it, or a long vehicle runs
    // on wide over the middle of the road.
    if (!cmd.reverse && !parkingLevel && m_pilot.crossTrackError() > kWideOfLine && state.speed > 2.5f) in.throttle = 0.0f;
    if (cmd.arrived) {
        in.throttle = 0.0f;
        in.brake = inReverse && vehicle->gearboxMode() == GearboxMode::Automatic ? 0.0f : 1.0f;
        in.handbrake = true;
    } else if (!cmd.reverse && !inReverse && state.speed > safe - 0.5f) {
        // Ease off, brake down to the speed that still stops in time, and wait on the handbrake (a held
        // brake at a standstill would select reverse with the automatic gearbox).
        in.throttle = 0.0f;
        in.brake = state.speed > safe ? std::clamp((state.speed - safe) * 0.5f + 0.3f, 0.0f, 1.0f) : 0.0f;
        if (m_holding && std::abs(state.speed) < 0.5f) {
            in.brake = 0.0f;
            in.handbrake = true;
        } else if (m_holding) {
            in.brake = 1.0f;
        }
    }
    panel->setExternalInput(in);
}

void BotDriver::shiftManually(VehicleController& vehicle, VehicleInputPanel& panel, bool wantReverse, bool stopped, float dt) {
    // As a player with a manual gearbox: one press of the shift buttons at a time, through neutral
    // into reverse and back, and up and down the forward gears by the revs.
    m_sinceShift += dt;
    if (m_sinceShift < kManualShiftPause || vehicle.engineAndGearbox().shifting()) return;
    const int gear = vehicle.currentGear();
    const DrivetrainSpec& spec = vehicle.engineAndGearbox().spec();
    bool up = false, down = false;
    if (wantReverse) {
        down = gear > Drivetrain::kReverse && (stopped || gear > 1);
    } else if (gear < 1) {
        up = stopped || gear == Drivetrain::kNeutral;
    } else if (vehicle.rpm() > spec.shiftUpRpm && gear < vehicle.gearCount()) {
        up = true;
    } else if (vehicle.rpm() < spec.shiftDownRpm && gear > 1) {
        down = true;
    }
    if (up) panel.shiftUp();
    if (down) panel.shiftDown();
    if (up || down) m_sinceShift = 0.0f;
}

} // namespace hh
