// Mission tests: a physics engine with flat ground, tweens, virtual cameras and the interface, a
// player truck registered as the player's vehicle, and helpers for panels and walkers.
#pragma once

#include "fixtures/vehicle_fixture.h"
#include "platform/cameras/camera_system.h"
#include "platform/core/scene_object.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/vehicle_registry.h"

namespace hh::test {

class MissionTest : public VehicleTest {
protected:
    MissionTest() {
        engine->addSystem<TweenSystem>(*engine);
        engine->addSystem<CameraSystem>(*engine);
        engine->addSystem<UiSystem>(*engine);
        scene = &groundScene();
    }

    VehicleController& playerTruck(const Vec3& at = Vec3(0.0f)) {
        VehicleController& v = spawn(*scene, truckSpec(), at);
        // As the game's templates do: the chassis is what triggers see as the player.
        v.sceneObject().tag = "Player";
        for (Collider* c : v.getComponentsInChildren<Collider>(true)) c->sceneObject().tag = "Player";
        VehicleRegistry::of(*engine).registerPlayerVehicle(v);
        return v;
    }

    /// A screen-space canvas and an object with a rectangle under it.
    SceneObject& panelObject(const std::string& name, SceneObject* parent = nullptr) {
        if (!m_canvas) m_canvas = &scene->createObject("Canvas").addComponent<Canvas>();
        SceneObject& o = scene->createObject(name, parent ? parent : &m_canvas->sceneObject());
        o.addComponent<RectTransform>().place(Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{200.0f, 100.0f});
        return o;
    }

    void runRealSecondsPaused(double seconds) {
        engine->time().setTimeScale(0.0f);
        runSeconds(seconds);
        engine->time().setTimeScale(1.0f);
    }

    Scene* scene = nullptr;

private:
    Canvas* m_canvas = nullptr;
};

} // namespace hh::test
