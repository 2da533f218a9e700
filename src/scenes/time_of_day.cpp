/*
 * Sets a directional sun and the camera's background for day or dusk, and switches lamps to match.
 * Builder and setter meet only through the object name "Sun", so both must keep it. The lamp
 * switch reads the light's own colour and intensity, not the evening flag, so build order does not
 * matter.
 */
#include "scenes/time_of_day.h"

#include "platform/cameras/camera.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/render/light.h"

namespace hh {

namespace {

Light* sunOf(const Engine& engine) {
    for (Light* l : engine.findObjectsOfType<Light>())
        if (l->type == LightType::Directional) return l;
    return nullptr;
}

constexpr Vec3 kDaySunAngles{50.0f, 35.0f, 0.0f};
constexpr Vec3 kDaySunColor{1.0f, 0.97f, 0.9f};
constexpr float kDaySunIntensity = 1.1f;

} // namespace

Light& buildDaySun(Scene& scene) {
    SceneObject& sun = scene.createObject("Sun");
    sun.transform().setEulerAngles(kDaySunAngles);
    auto& light = sun.addComponent<Light>();
    light.type = LightType::Directional;
    light.color = kDaySunColor;
    light.intensity = kDaySunIntensity;
    light.castShadows = true;
    return light;
}

void applyTimeOfDay(Engine& engine, bool evening) {
    if (SceneObject* sun = engine.findObject("Sun")) {
        sun->transform().setEulerAngles(evening ? Vec3(14.0f, 250.0f, 0.0f) : kDaySunAngles);
        if (Light* l = sun->getComponent<Light>()) {
            l->color = evening ? Vec3(1.0f, 0.62f, 0.38f) : kDaySunColor;
            l->intensity = evening ? 0.45f : kDaySunIntensity;
        }
    }
    if (SceneObject* cam = engine.findObject("MainCamera"))
        if (Camera* c = cam->getComponent<Camera>())
            c->backgroundColor = evening ? Vec3(0.36f, 0.3f, 0.42f) : Vec3(0.55f, 0.72f, 0.92f);
}

bool lampsWanted(const Light* sun) {
    // Weighted brightness: day gives 1.1 * 0.971 = 1.07, lamps off; evening gives 0.45 * 0.708 =
    // 0.32, lamps on. The sun's angle plays no part.
    return sun && sun->intensity * (sun->color.x * 0.3f + sun->color.y * 0.59f + sun->color.z * 0.11f) < 0.6f;
}

void DuskSwitch::update() {
    // Unscaled time keeps the checks running when game time is slowed or stopped.
    const double now = engine().time().unscaledTime();
    if (now < m_nextCheck) return;
    m_nextCheck = now + 0.5;
    // Retried at each check until a directional light exists; until then lamps are held off.
    if (!m_sun) m_sun = Ref<Light>(sunOf(engine()));
    const Light* sun = m_sun.get();
    const bool dark = lampsWanted(sun);
    for (const Ref<Light>& ref : lamps)
        if (Light* l = ref.get(); l && l->enabled() != dark) l->setEnabled(dark);
}

} // namespace hh
