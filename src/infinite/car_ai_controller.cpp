/*
 * Adjusts the speed of a path-following car from what rays hit ahead and beside it, and runs its
 * lamps, crash pause and overtake reports. update() does the sensing each frame once a player and
 * its vehicle are known; trigger callbacks handle the zones and the passing player. Timed work
 * runs in routines whose ids are kept, so that starting one stops its predecessor, while delayed
 * flags go through methods registered by name in awake(). isCollided joins the parts: it is set
 * for a crash, silences warnings and overtake points, and is cleared by rejoin().
 */
#include "infinite/car_ai_controller.h"

#include "infinite/ui_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/paths/waypoint_path_mover.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"

#include <algorithm>
#include <cmath>

namespace hh {

namespace {
float blend(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

/// The object is the player's vehicle or one of its parts.
bool isPlayer(const SceneObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->sceneObject().compareTag("Player")) return true;
    return false;
}
} // namespace

void CarAiController::awake() {
    m_mover = getComponent<WaypointPathMover>();
    if (!player) {
        if (VehicleController* v = VehicleRegistry::of(engine()).playerVehicle()) player = &v->sceneObject();
    }
    awakePlayer();
    registerMethod("enableChecking", [this] { enableChecking(); });
    registerMethod("enableCalled", [this] { m_called = false; });
    // Lets the next contact with the player record a fresh rotation, but not during a crash, when
    // rejoin() still needs the stored one.
    registerMethod("setRigidodyKinematic", [this] {
        if (!isCollided) m_triggerEnter = false;
    });
    registerMethod("giveOverTakePointsLeftSide", [this] {
        if (!isCollided && UIManager::instance) UIManager::instance->showOverTakePointsLeft();
    });
    registerMethod("giveOverTakePointsRightSide", [this] {
        if (!isCollided && UIManager::instance) UIManager::instance->showOverTakePointsRight();
    });
    if (m_mover) {
        Ref<CarAiController> self(*this);
        // While the mover is paused forwardCheck() is switched off, so that its resume() calls do
        // not cut the pause short.
        m_mover->onPause.add([self] {
            if (CarAiController* c = self.get()) c->disableChecking();
        });
        m_mover->onResume.add([self] {
            if (CarAiController* c = self.get()) c->enableChecking();
        });
    }
}

// Leaves m_carRef as it was when there is no player; update() does nothing until both are set.
void CarAiController::awakePlayer() {
    if (SceneObject* p = player.get()) m_carRef = p->getComponentInChildren<VehicleController>(true);
}

void CarAiController::start() {
    invoke("enableChecking", 1.0);
    m_mySpeedSetAtStart = engine().random().range(cruiseSpeedMin, cruiseSpeedMax + 1);
    if (m_mover) m_mover->changeSpeed(static_cast<float>(m_mySpeedSetAtStart));
}

void CarAiController::stopRoutineId(RoutineId& id) {
    if (id) stopRoutine(id);
    id = 0;
}

void CarAiController::lamp(int which, bool on) {
    SceneObject* holder = IndicatorLightsparent.get();
    if (!holder) return;
    Transform& t = holder->transform();
    for (int i = 0; i < 2; ++i) {
        if (which != 0 && which != i + 1) continue;
        if (Transform* c = t.getChild(i)) c->sceneObject().setActive(on);
    }
}

bool CarAiController::leftLampOn() const {
    const SceneObject* h = IndicatorLightsparent.get();
    const Transform* c = h ? h->transform().getChild(0) : nullptr;
    return c && c->sceneObject().activeSelf();
}
bool CarAiController::rightLampOn() const {
    const SceneObject* h = IndicatorLightsparent.get();
    const Transform* c = h ? h->transform().getChild(1) : nullptr;
    return c && c->sceneObject().activeSelf();
}
bool CarAiController::dimmersOn() const {
    const SceneObject* d = Dimmers.get();
    return d && d->activeSelf();
}

// Never ends by itself and may be stopped in its lit half second, so the stop methods also switch
// the lamps off.
Routine CarAiController::blink(int which) {
    for (;;) {
        lamp(which, true);
        co_await waitForSeconds(0.5);
        lamp(which, false);
        co_await waitForSeconds(0.5);
    }
}

// Two flashes of 0.1 s and a dark gap of 2 s, repeating every 2.3 s until stopDimmer().
Routine CarAiController::dimmersCo() {
    const auto set = [this](bool on) {
        if (SceneObject* d = Dimmers.get()) d->setActive(on);
    };
    for (;;) {
        set(true);
        co_await waitForSeconds(0.1);
        set(false);
        co_await waitForSeconds(0.1);
        set(true);
        co_await waitForSeconds(0.1);
        set(false);
        co_await waitForSeconds(2.0);
    }
}

Routine CarAiController::speedIncCo() {
    // Each step covers only a fraction of the remaining gap, so the loop ends within 1 m/s of the
    // cruise speed rather than waiting to reach it. From 10 towards 20 with a frame of 0.02 s, the
    // step is 10 * 0.02 / 5 = 0.04.
    while (m_mover && m_mover->speed() < static_cast<float>(m_mySpeedSetAtStart) - 1.0f) {
        m_mover->changeSpeed(blend(m_mover->speed(), static_cast<float>(m_mySpeedSetAtStart), engine().time().deltaTime() / 5.0f));
        co_await nextFrame();
    }
    // Clears the id so that a later stopRoutineId() does not stop a routine that has already
    // ended.
    m_speedInc = 0;
}

Routine CarAiController::speedDecCo() {
    while (m_mover && m_mover->speed() > 2.0f) {
        // Closes the gap five times faster than speedIncCo(): at 20 m/s and a 0.02 s frame the
        // step is 18 * 0.02 = 0.36.
        m_mover->changeSpeed(blend(m_mover->speed(), 2.0f, engine().time().deltaTime()));
        co_await nextFrame();
    }
    m_speedDec = 0;
}

void CarAiController::startLeftIndicatorBlinking() {
    stopRoutineId(m_left);
    m_left = startRoutine(blink(1));
}
void CarAiController::startRightIndicatorBlinking() {
    stopRoutineId(m_right);
    m_right = startRoutine(blink(2));
}
void CarAiController::stopLeftIndicatorBlinking() {
    stopRoutineId(m_left);
    // Both sides go dark here; if the other side is still blinking, its routine lights its lamp
    // again on the next turn.
    lamp(0, false);
}
void CarAiController::stopRightIndicatorBlinking() {
    stopRoutineId(m_right);
    lamp(0, false);
}
void CarAiController::startIndicatorBlinkingOnly() {
    stopRoutineId(m_hazard);
    m_hazard = startRoutine(blink(0));
}
void CarAiController::stopIndicatorBlinking() {
    stopRoutineId(m_hazard);
    lamp(0, false);
    m_indicatorEnabled = false;
}
void CarAiController::startSpeedInc() {
    stopRoutineId(m_speedDec);
    stopRoutineId(m_speedInc);
    m_speedInc = startRoutine(speedIncCo());
}
void CarAiController::startSpeedDec() {
    stopRoutineId(m_speedInc);
    stopRoutineId(m_speedDec);
    m_speedDec = startRoutine(speedDecCo());
}
void CarAiController::startDimmer() {
    stopRoutineId(m_dimmers);
    m_dimmers = startRoutine(dimmersCo());
}
void CarAiController::stopDimmer() {
    stopRoutineId(m_dimmers);
    if (SceneObject* d = Dimmers.get()) d->setActive(false);
}

// Starts the crash pause: hazard lamps on, mover stopped, warnings off. The current waypoint is
// captured now, because rejoin() searches onward from it after the wait.
void CarAiController::startIndicatorBlinking() {
    startIndicatorBlinkingOnly();
    if (m_mover) m_mover->stop();
    stopRoutineId(m_resume);
    m_resume = startRoutine(rejoin(m_mover ? m_mover->currentPoint() : 0));
    if (AudioSource* s = sound.get()) s->mute = true;
    if (m_dimmerEnabled) {
        m_dimmerEnabled = false;
        stopDimmer();
    }
}

void CarAiController::collisionHappened() {
    if (isCollided) return; // one crash, one pause: a scrape that lasts does not restart the wait
    startIndicatorBlinking();
    isCollided = true;
}

Routine CarAiController::rejoin(int p) {
    co_await waitForSeconds(15.0);
    // Sets the car upright with the yaw that onTriggerEnter() stored on the player's approach,
    // dropping any pitch or roll.
    transform().setRotation(eulerToQuat({0.0f, m_myRotation.y, 0.0f}));
    co_await waitForSeconds(1.0);
    if (m_mover) {
        const WaypointPath* path = m_mover->path.get();
        const int n = path ? path->count() : 0;
        // Looks at points p to p + 3 and restarts at the nearest, the later one on a tie. With p =
        // 10 this needs at least 14 points; on a path of 13 the car goes back to point 9 instead.
        if (p >= 0 && p + 3 < n) {
            int best = 0;
            float bestD = 1e30f;
            for (int i = 0; i <= 3; ++i) {
                const float d = glm::length(path->point(p + i) - transform().position());
                if (d <= bestD) {
                    bestD = d;
                    best = i;
                }
            }
            m_mover->startPoint = p + best;
        } else {
            m_mover->startPoint = std::max(0, p - 1);
            engine().log().info("in the Exception");
        }
        m_mover->moveOnStart = false;
        m_mover->moveToStartPoint = true;
        startSpeedInc();
        m_mover->startMove();
    }
    stopIndicatorBlinking();
    isCollided = false;
    m_startChecking = false;
    co_await waitForSeconds(1.0);
    m_startChecking = true;
    m_resume = 0;
}

// Sets the speed by the distance to what the ray hits within 60 units. Traffic closer than 10
// holds the car, from 10 to 25 it slows the car towards 2 m/s, and beyond that the car returns to
// cruise speed. For the player the near band reaches to 20.
void CarAiController::forwardCheck(float dt) {
    PhysicsWorld* world = PhysicsWorld::find(engine());
    if (!world || !m_mover) return;
    Layers& layers = engine().layers();
    RayQuery q;
    q.mask = layers.mask({"Drivable", "TrafficAI"});
    q.ignoreBody = getComponent<RigidBody>();
    const Transform& t = transform();
    RaycastHit hit;
    const float cruise = static_cast<float>(m_mySpeedSetAtStart);
    WaypointPathMover& mv = *m_mover;
    if (world->raycast(t.position() + Vec3(0.0f, 1.0f, 0.0f), t.forward(), 60.0f, q, hit) && hit.gameObject) {
        SceneObject& o = *hit.gameObject;
        Vec3 op = o.transform().position();
        if (hit.rigidbody) op = hit.rigidbody->transform().position();
        const float d = glm::length(op - t.position());
        if (o.compareTag("AutonomousVehicle")) {
            if (d < 10.0f) mv.hold(0.0f);
            else if (d <= 25.0f) mv.changeSpeed(blend(mv.speed(), 2.0f, dt * 0.5f));
            else {
                mv.resume();
                mv.changeSpeed(blend(mv.speed(), cruise, dt * 0.5f));
            }
        } else if (isPlayer(o)) {
            const VehicleController* car = m_carRef.get();
            const float playerKmh = car ? std::fabs(car->speed()) : 0.0f;
            if (d <= 20.0f) {
                // Half the player's km/h figure is used as the target in m/s, at least 4 and
                // otherwise capped at the present speed. At 24 km/h the target is 12 for a car
                // doing 15 and 10 for one doing 10.
                float target = playerKmh * 0.5f;
                if (target < 4.0f) target = 4.0f;
                else if (target > mv.speed()) target = mv.speed();
                float next = blend(mv.speed(), target, dt * 3.0f);
                if (d < 10.0f && playerKmh < 40.0f) next = blend(mv.speed(), 0.0f, dt * 3.0f);
                mv.changeSpeed(next);
            } else {
                mv.resume();
                mv.changeSpeed(blend(mv.speed(), cruise, dt * 0.5f));
            }
            if (!isCollided) {
                if (AudioSource* s = sound.get()) s->mute = false;
                if (!m_dimmerEnabled) {
                    m_dimmerEnabled = true;
                    startDimmer();
                }
            }
        }
    } else if (!isCollided) {
        // Reached only when the ray hit nothing; an object that is neither traffic nor player
        // leaves the speed unchanged.
        mv.resume();
        mv.changeSpeed(blend(mv.speed(), cruise, dt * 0.5f));
        if (AudioSource* s = sound.get()) s->mute = true;
        if (m_dimmerEnabled) {
            m_dimmerEnabled = false;
            stopDimmer();
        }
    }
}

// A hit whose origin is under 20 units away holds the car; one at 20 or more releases it. When the
// ray finds nothing the method returns without resuming, so the release is then left to
// forwardCheck() or the time limit in update().
void CarAiController::sideCheck(const Vec3& dir) {
    PhysicsWorld* world = PhysicsWorld::find(engine());
    if (!world || !m_mover) return;
    RayQuery q;
    // The player's vehicle beside counts like a traffic car: a lane change waits for it too.
    q.mask = engine().layers().mask({"TrafficAI", "Drivable"});
    q.ignoreBody = getComponent<RigidBody>();
    RaycastHit hit;
    const Transform& t = transform();
    if (!world->raycast(t.position() + Vec3(0.0f, 1.0f, 0.0f), dir, 20.0f, q, hit) || !hit.gameObject) return;
    SceneObject& o = hit.rigidbody ? hit.rigidbody->sceneObject() : *hit.gameObject;
    if (!o.compareTag("AutonomousVehicle") && !isPlayer(o)) return;
    if (glm::length(o.transform().position() - t.position()) < 20.0f) m_mover->hold(0.0f);
    else m_mover->resume();
}

void CarAiController::update() {
    SceneObject* p = player.get();
    if (!p || !m_carRef) return;
    const float dt = engine().time().deltaTime();
    const Transform& pt = p->transform();
    const Vec3 v = transform().position() - pt.position();
    // A negative dot product means the car is behind the player; 40000 is 200 squared, which
    // avoids a square root.
    if (glm::dot(v, pt.forward()) < 0.0f && glm::dot(v, v) > 40000.0f) {
        if (!sceneObject().isDestroyedOrDying()) engine().destroy(sceneObject());
    }
    if (m_startChecking) forwardCheck(dt);
    if (startCheckingLeft) sideCheck(-transform().right());
    if (startCheckingRight) sideCheck(transform().right());
    // Two cars changing lanes side by side can hold each other for ever. One held by its own checks
    // far longer than any signal holds first gives up its side checks, then gives way altogether.
    const bool heldByItself = m_mover && m_mover->isStopped() && m_startChecking && !isCollided;
    // Counts only unbroken holding: a frame in which the car is not held resets it to zero. If
    // forwardCheck() keeps stopping the car after the side checks are dropped at 40 s, the count
    // runs on to removal at 60 s.
    m_heldFor = heldByItself ? m_heldFor + dt : 0.0f;
    if (m_heldFor > kGiveUpSideChecks && (startCheckingLeft || startCheckingRight)) {
        startCheckingLeft = startCheckingRight = false;
        m_mover->resume();
    }
    if (m_heldFor > kGiveWay && !sceneObject().isDestroyedOrDying()) engine().destroy(sceneObject());
}

void CarAiController::onTriggerEnter(Collider& other) {
    SceneObject& o = other.sceneObject();
    if (isPlayer(o)) {
        if (!m_triggerEnter && o.compareTag("Player")) {
            // Traffic stays kinematic: it cannot be shoved, so the unlock only marks the approach.
            m_triggerEnter = true;
            m_myRotation = transform().eulerAngles();
            invoke("setRigidodyKinematic", 1.0);
        }
        return;
    }
    // The flags pair the zones: an "IndicatorOff" or "SpeedIncreaser" zone acts only after its
    // opposite has, and repeated entries are ignored.
    if (o.compareTag("Indicator") && !m_indicatorEnabled) {
        m_indicatorEnabled = true;
        startRightIndicatorBlinking();
    } else if (o.compareTag("IndicatorOff") && m_indicatorEnabled) {
        stopRightIndicatorBlinking();
        m_indicatorEnabled = false;
    }
    if (o.compareTag("SpeedDecreaser") && !m_speedChangedInJunction) {
        m_speedChangedInJunction = true;
        startSpeedDec();
    } else if (o.compareTag("SpeedIncreaser") && m_speedChangedInJunction) {
        m_speedChangedInJunction = false;
        startSpeedInc();
    }
}

void CarAiController::onTriggerExit(Collider& other) {
    SceneObject& o = other.sceneObject();
    if (!o.compareTag("Player") || m_called || isCollided) return;
    const VehicleController* v = o.getComponentInParent<VehicleController>();
    if (!v || std::fabs(v->speed()) <= overtakeMinSpeedKmh) return;
    // Passing a car that is as fast is no overtake.
    if (m_mover && std::fabs(v->speed()) / 3.6f <= m_mover->speed()) return;
    // Only a car going the player's way and left behind: an oncoming car in the next lane, or one that
    // has just passed the player, is none.
    const Transform& pt = v->transform();
    if (glm::dot(transform().forward(), pt.forward()) <= 0.0f) return;
    const Vec3 local = pt.inverseTransformPoint(transform().position());
    if (local.z >= 0.0f) return;
    // Blocks further reports from this car for 2 s.
    m_called = true;
    invoke("enableCalled", 2.0);
    // The 0.1 s delay leaves room for a crash: the registered methods check isCollided again and
    // then give no points. A local.x below zero means this car lies on the player's left.
    invoke(local.x < 0.0f ? "giveOverTakePointsLeftSide" : "giveOverTakePointsRightSide", 0.1);
}

} // namespace hh
