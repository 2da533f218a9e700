/*
 * Polls the public Lightbar switch each frame and compares it with lightOn, the state last
 * applied, so that the light objects are toggled only on a change. lightOn begins true, so start
 * has to act only when the bar is off.
 */
#include "utilities/lightbar_demo.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

namespace hh {

void LightbarDemo::start() {
    if (!Lightbar) switchLights(false);
}

void LightbarDemo::switchLights(bool on) {
    for (const Ref<SceneObject>& l : lights) {
        if (SceneObject* o = l.get()) o->setActive(on);
    }
    lightOn = on;
}

void LightbarDemo::update() {
    if (!Lightbar) {
        if (lightOn) switchLights(false);
        return;
    }
    if (!lightOn) switchLights(true);
    // At speed 2 this is 90 degrees a second, or 1.8 degrees in a frame of 0.02 s.
    const float degrees = static_cast<float>(speed) * 45.0f * engine().time().deltaTime();
    for (const Ref<Transform>& r : rotor) {
        if (Transform* t = r.get()) t->setLocalRotation(t->localRotation() * eulerToQuat({0.0f, degrees, 0.0f}));
    }
}

} // namespace hh
