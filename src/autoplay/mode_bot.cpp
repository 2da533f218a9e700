/*
 * Steers straight at a goal point asked for anew each frame, with no path or memory between
 * frames. The steering is worked out first because it also lowers the speed wanted.
 */
#include "autoplay/mode_bot.h"

#include "platform/core/transform.h"
#include "platform/vehicle/vehicle_input_panel.h"

#include <algorithm>
#include <cmath>

namespace hh {

// The heading error is scaled to full lock: 10 degrees off with full lock at 25 gives 0.4, and
// anything beyond 25 gives 1.
float ModeBot::steerToward(const Vec3& position, const Vec3& forward, const Vec3& target, float fullLockDegrees) {
    const Vec2 f = glm::normalize(Vec2(forward.x, forward.z) + Vec2(1e-6f, 0.0f));
    const Vec2 to = Vec2(target.x - position.x, target.z - position.z);
    // Within a millimetre of the target there is no usable direction, so the wheel stays straight.
    if (glm::dot(to, to) < 1e-6f) return 0.0f;
    const Vec2 t = glm::normalize(to);
    // Positive when the target is to the right (+X of a vehicle facing +Z).
    const float cross = f.y * t.x - f.x * t.y;
    const float angle = std::atan2(cross, glm::dot(f, t)) * 180.0f / 3.14159265f;
    return std::clamp(angle / fullLockDegrees, -1.0f, 1.0f);
}

void ModeBot::update() {
    VehicleInputPanel* panel = controls.get();
    if (!panel) return;
    VehicleController* v = panel->servedVehicle();
    const std::optional<BotGoal> g = goal ? goal() : std::nullopt;
    if (!v || !g) {
        panel->clearExternalInput();
        return;
    }
    const Transform& t = v->transform();
    VehicleInputs in;
    in.steer = steerToward(t.position(), t.forward(), g->point, 25.0f);
    const float speed = v->speed() / 3.6f;
    // Slower in tight turns, so that a heavy vehicle makes them.
    const float wanted = g->speed * (1.0f - 0.5f * std::fabs(in.steer));
    // A goal speed of 8 m/s at half lock becomes 6; a vehicle doing 8 then brakes with 2 * 0.4 =
    // 0.8.
    const float error = wanted - speed;
    in.throttle = std::clamp(error * 0.5f, 0.0f, 1.0f);
    in.brake = std::clamp(-error * 0.4f, 0.0f, 1.0f);
    if (wanted < 0.3f) in.brake = 1.0f;
    panel->setExternalInput(in);
}

void ModeBot::onDisable() {
    if (VehicleInputPanel* p = controls.get()) p->clearExternalInput();
}

} // namespace hh
