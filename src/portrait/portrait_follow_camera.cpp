/*
 * Places the view afresh in each late update from the player vehicle's position and a smoothed
 * heading. Only the heading lags. Without a player vehicle the camera stays put.
 */
#include "portrait/portrait_follow_camera.h"

#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"

#include <cmath>

namespace hh {

void PortraitFollowCamera::lateUpdate() {
    VehicleController* v = VehicleRegistry::of(engine()).playerVehicle();
    if (!v) return;
    const Vec3 p = v->transform().position();
    const float yaw = v->transform().eulerAngles().y;
    if (!m_placed) {
        m_yaw = yaw;
        m_placed = true;
    }
    // Turn the shorter way round, smoothly, in real time so the pause leaves the view still.
    float delta = std::fmod(yaw - m_yaw + 540.0f, 360.0f) - 180.0f;
    // Share of the gap closed this frame: at rate 3, 0.1 s gives 1 - e^-0.3, about 0.26, and two
    // 0.05 s frames together give the same.
    const float k = 1.0f - std::exp(-followRate * static_cast<float>(engine().time().deltaTime()));
    m_yaw += delta * k;
    const Quat turn = eulerToQuat({0.0f, m_yaw, 0.0f});
    const Vec3 ahead = turn * kForward;
    const Vec3 target = p + ahead * lookAhead;
    const Vec3 eye = p - ahead * behind + Vec3(0.0f, height, 0.0f);
    transform().setPosition(eye);
    transform().setRotation(lookRotation(target - eye));
}

} // namespace hh
