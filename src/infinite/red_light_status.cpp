/*
 * Switches one signal head between its lamps and holds traffic at it. Each lamp change goes
 * through show, which sets the lamp objects and the stop colliders together. A car that enters
 * while the lamp is not green is paused and remembered, and turning green empties that list and
 * sets the cars moving again.
 */
#include "infinite/red_light_status.h"

#include "infinite/car_ai_controller.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/paths/waypoint_path_mover.h"

namespace hh {

void RedLightStatus::start() {
    // Red unless its junction, started first, has already given it its phase's lamp.
    if (!m_shown) enableRed();
}

void RedLightStatus::show(int index) {
    m_shown = true;
    for (size_t i = 0; i < Lights.size(); ++i)
        if (SceneObject* l = Lights[i].get()) l->setActive(static_cast<int>(i) == index);
    // The stop volume is on while the head stops traffic.
    for (Collider* c : sceneObject().getComponents<Collider>()) c->setEnabled(index != 2);
}

void RedLightStatus::enableRed() {
    m_lamp = Lamp::Red;
    show(0);
}
void RedLightStatus::enableYellow() {
    m_lamp = Lamp::Yellow;
    show(1);
}
void RedLightStatus::enableGreen() {
    m_lamp = Lamp::Green;
    show(2);
    resumeAllVehicle();
}

void RedLightStatus::resumeAllVehicle() {
    // The list is moved out so the loop runs on its own vector, and the clear guarantees the
    // member is empty whatever the move left in it.
    const std::vector<Ref<SceneObject>> held = std::move(stopedVehivleList);
    stopedVehivleList.clear();
    for (const Ref<SceneObject>& r : held) {
        SceneObject* car = r.get();
        if (!car || car->isDestroyedOrDying()) continue;
        auto* ai = car->getComponent<CarAiController>();
        // A car marked as collided is forgotten without being resumed.
        if (ai && ai->isCollided) continue;
        if (auto* mv = car->getComponent<WaypointPathMover>()) mv->resume();
        if (ai) ai->startSpeedInc();
    }
}

void RedLightStatus::onTriggerEnter(Collider& other) {
    if (m_lamp == Lamp::Green) return;
    SceneObject* car = &other.sceneObject();
    if (!car->compareTag("AutonomousVehicle")) return;
    auto* mv = car->getComponentInParent<WaypointPathMover>();
    if (!mv) return;
    mv->pause(holdSeconds);
    // The mover's own object is stored, not the collider's, because resumeAllVehicle looks for the
    // components directly on it.
    stopedVehivleList.push_back(&mv->sceneObject());
}

} // namespace hh
