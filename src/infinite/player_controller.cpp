/*
 * Requests traffic ahead of the player and watches two kinds of signal gate. update() casts a ray
 * forward at intervals that shrink with speed and asks the TrafficGenerator it finds for cars; the
 * trigger methods count gate entries and report driving through against the lights. instance
 * points to the component that woke last.
 */
#include "infinite/player_controller.h"

#include "infinite/traffic_generator.h"
#include "infinite/traffic_light_junction.h"
#include "infinite/ui_manager.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/vehicle/vehicle_controller.h"

#include <cmath>
#include <limits>

namespace hh {

PlayerController* PlayerController::instance = nullptr;

void PlayerController::awake() { instance = this; }

void PlayerController::onDestroy() {
    // Another component may have taken over instance in the meantime, and its entry must not be
    // cleared.
    if (instance == this) instance = nullptr;
}

// A speed of 120 gives 5 s, and so does exactly 150, since the limits are inclusive.
float PlayerController::intervalFor(float s) {
    if (s <= 60.0f) return 8.0f;
    if (s <= 100.0f) return 7.0f;
    if (s <= 150.0f) return 5.0f;
    if (s <= 200.0f) return 3.5f;
    return 3.0f;
}

void PlayerController::update() {
    VehicleController* car = carControllerRef.get();
    if (!car) return;
    GenerateTrafficAfterSeconds = intervalFor(std::fabs(car->speed()));
    m_timer += engine().time().deltaTime();
    if (m_timer <= GenerateTrafficAfterSeconds) return;
    // Reset before the ray is cast, so a miss also waits a full interval.
    m_timer = 0.0f;
    PhysicsWorld* world = PhysicsWorld::find(engine());
    if (!world) return;
    RayQuery q;
    q.mask = engine().layers().mask({"Waypoints"});
    q.hitTriggers = true;
    RaycastHit hit;
    const Transform& t = car->transform();
    if (!world->raycast(t.position() + Vec3(0.0f, 1.0f, 0.0f), t.forward(), 100000.0f, q, hit) || !hit.gameObject) return;
    auto* gen = hit.gameObject->getComponentInParent<TrafficGenerator>();
    if (!gen) return;
    if (!gen->Player) gen->Player = &car->sceneObject();
    ++m_answered;
    gen->generate4CarAsTraffic();
}

void PlayerController::onTriggerEnter(Collider& other) {
    const SceneObject& o = other.sceneObject();
    if (!o.compareTag("Route1") && !o.compareTag("Route2")) return;
    // Counts entries per gate collider, so only the first of several overlapping contacts goes on;
    // onTriggerExit() forgets the gate at zero.
    if (m_inGate[&other]++ > 0) return;
    if (m_sentinel) return;
    const TrafficLightJunction* j = TrafficLightJunction::instance;
    // Without a junction this is false, so starting at Route1 counts as a violation and starting
    // at Route2 does not.
    const bool route1Green = j && j->route1Enabled;
    if (o.compareTag("Route1")) {
        m_sentinel = true;
        // A gate entered during a crossing ends it without a check; only a gate entered outside
        // one is compared with the lights.
        if (isPlayerCrossing) {
            isPlayerCrossing = false;
            return;
        }
        if (!route1Green && UIManager::instance) UIManager::instance->showViolationMessage("Traffic Signal Violation1");
        isPlayerCrossing = true;
    } else if (o.compareTag("Route2")) {
        if (isPlayerCrossing) {
            isPlayerCrossing = false;
            return;
        }
        if (route1Green) {
            if (UIManager::instance) UIManager::instance->showViolationMessage("Traffic Signal Violation2");
            return;
        }
        isPlayerCrossing = true;
    }
}

void PlayerController::onTriggerExit(Collider& other) {
    const SceneObject& o = other.sceneObject();
    if (!o.compareTag("Route1") && !o.compareTag("Route2")) return;
    auto it = m_inGate.find(&other);
    if (it == m_inGate.end() || --it->second > 0) return;
    m_inGate.erase(it);
    if (m_sentinel) m_sentinel = false;
}

} // namespace hh
