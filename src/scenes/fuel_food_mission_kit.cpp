/*
 * Gives the missions their place in the level, their canvas and a set of components that poll the
 * game in update() until a condition holds. Each watcher acts once and then returns early through
 * its own flag. They share no state with each other; the bay gate reads the mission's progress,
 * and the others look up the player's vehicle or the bay.
 */
#include "scenes/fuel_food_mission_kit.h"

#include "gameplay/destinations.h"
#include "gameplay/level.h"
#include "missions/mission_progress.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/mission_models.h"

namespace hh {

SceneObject& missionParent(Level& level, SceneObject& levelObject) {
    // A level without an elements object falls back to the level object itself.
    SceneObject* elements = level.levelElements.get();
    return elements ? *elements : levelObject;
}

SceneObject& missionCanvas(Scene& scene, SceneObject& levelObject, const std::string& name) {
    SceneObject& canvas = uiCanvas(scene, name, 5);
    canvas.transform().setParent(&levelObject.transform(), false);
    return canvas;
}

MissionProgress& missionProgressOf(SceneObject& levelObject) {
    // Reuses what is there, so that callers asking in turn count on the same progress.
    if (auto* p = levelObject.getComponent<MissionProgress>()) return *p;
    return levelObject.addComponent<MissionProgress>();
}

void shutDestinationUntil(SceneObject& parent, MissionProgress& progress, int stepsNeeded) {
    auto& gate = parent.scene().createObject("BayGate", &parent).addComponent<BayGate>();
    gate.progress = progress;
    gate.stepsNeeded = stepsNeeded;
}

void BayGate::start() {
    // Found once, when the level opens: the bay is shared by every career level.
    NewCareerFinalDestination* bay = engine().findObjectOfType<NewCareerFinalDestination>(true);
    m_gate = bay ? bay->getComponent<Collider>() : nullptr;
    // Only the collider is switched off, so the bay object stays active while it cannot be
    // entered.
    if (Collider* g = m_gate.get()) g->setEnabled(false);
}

void BayGate::update() {
    if (m_open) return;
    const MissionProgress* p = progress.get();
    // Reaching more steps than needed opens the bay too. Without a progress it stays shut.
    if (!p || p->done() < stepsNeeded) return;
    m_open = true;
    if (Collider* g = m_gate.get()) g->setEnabled(true);
}

void WhenEngineRuns::update() {
    if (m_done) return;
    const VehicleController* v = VehicleRegistry::of(engine()).playerVehicle();
    if (!v || !v->engineRunning()) return;
    // Time adds up only while the engine runs: 0.6 s, a stall and another 0.4 s make up a delay of
    // 1 s.
    m_waited += engine().time().deltaTime();
    if (m_waited < delay) return;
    // Set before the callbacks run, so they cannot be started a second time.
    m_done = true;
    onEngineRunning.invoke();
}

void WhenPlayerArrives::start() { m_bay = engine().findObjectOfType<NewCareerFinalDestination>(true); }

void WhenPlayerArrives::update() {
    if (m_done) return;
    const NewCareerFinalDestination* bay = m_bay.get();
    if (!bay || !bay->arrived()) return;
    m_done = true;
    onArrived.invoke();
}

void FoodTruckDresser::update() {
    if (m_done) return;
    VehicleController* v = VehicleRegistry::of(engine()).playerVehicle();
    // The vehicle may not be there yet, so the flag is set only once one is found.
    if (!v) return;
    m_done = true;
    // The body's size from its colliders (the builder sizes them to the body and the cab).
    Vec3 size{0.0f};
    float top = 0.0f;
    for (const Collider* c : v->getComponentsInChildren<Collider>(true)) {
        const auto* box = dynamic_cast<const BoxCollider*>(c);
        if (!box || c->isTrigger) continue;
        // The largest extent on each axis over all solid boxes, not their combined length: boxes 5
        // m and 2 m long give 5 m.
        size = glm::max(size, box->size);
        top = std::max(top, c->transform().localPosition().y + box->center.y + box->size.y * 0.5f);
    }
    // Without usable boxes a standard truck body is assumed, 2.4 m wide and 8 m long, giving a
    // half width of 1.2 m.
    if (size.x < 1.0f || size.z < 3.0f) size = {2.4f, 3.2f, 8.0f};
    buildFoodTruckDressing(sceneObject().scene(), v->sceneObject(), size.x * 0.5f, std::max(top, 2.4f), size.z);
}

void PlayerControlLock::update() {
    if (m_released) return;
    // Written on each update, so a vehicle that appears or changes during the lock is held as
    // well.
    if (VehicleController* v = VehicleRegistry::of(engine()).playerVehicle()) v->canControl = false;
}

void PlayerControlLock::release() {
    // Only the first release gives control back; later calls leave canControl to whoever set it
    // since.
    if (m_released) return;
    m_released = true;
    if (VehicleController* v = VehicleRegistry::of(engine()).playerVehicle()) v->canControl = true;
}

} // namespace hh
