#include "gameplay/stop_player.h"

#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/tween_system.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_trailer.h"

namespace hh {

namespace {
VehicleController* player(Engine& e) { return VehicleRegistry::of(e).playerVehicle(); }

/// The vehicle and a trailer it carries as a child. Moved by hand, the trailer rides along kinematic as
/// it hangs on the hitch: left dynamic it would be dragged along at speed and pull the vehicle off its
/// place when it is let go.
void setKinematic(VehicleController& v, bool kinematic) {
    v.rigidBody()->setKinematic(kinematic);
    VehicleTrailer* t = v.attachedTrailer();
    RigidBody* body = t ? t->rigidBody() : nullptr;
    if (!body || !t->transform().isChildOf(v.transform())) return;
    body->setKinematic(kinematic);
    body->setVelocity(Vec3(0.0f));
    body->setAngularVelocity(Vec3(0.0f));
}

void glideTo(VehicleController& v, Transform& target) {
    Transform& car = v.transform();
    tweens().move(car, target.position(), 1.0f);
    tweens().rotate(car, target.eulerAngles(), 1.0f);
}
} // namespace

StopPlayer::StopPlayer() { registerMethod("NonKinematic", [this] { NonKinematic(); }); }

void StopPlayer::StopPlayerVelocity() {
    if (VehicleController* v = player(engine())) v->rigidBody()->setVelocity(Vec3(0.0f));
}

void StopPlayer::StopPlayerVelocityInTime(float timeToStop) {
    VehicleController* v = player(engine());
    RigidBody* body = v ? v->rigidBody() : nullptr;
    if (!body) return;
    Ref<RigidBody> ref(body);
    tweens().value(*body, body->velocity(), Vec3(0.0f), timeToStop, [ref](const Vec3& vel) {
        if (RigidBody* b = ref.get()) b->setVelocity(vel);
    });
}

void StopPlayer::StopPlayerKinematic(float delay) {
    if (VehicleController* v = player(engine())) setKinematic(*v, true);
    invoke("NonKinematic", delay);
}

void StopPlayer::StopPlayerKinematic(Transform& positionToSet) {
    if (VehicleController* v = player(engine())) {
        setKinematic(*v, true);
        glideTo(*v, positionToSet);
    }
    invoke("NonKinematic", 2.0);
}

void StopPlayer::StopPlayerStayKinematic(Transform& positionToSet) {
    VehicleController* v = player(engine());
    if (!v) return;
    v->canControl = false;
    setKinematic(*v, true);
    glideTo(*v, positionToSet);
}

void StopPlayer::NonKinematic() {
    VehicleController* v = player(engine());
    if (!v) return;
    setKinematic(*v, false);
    v->canControl = true;
}

} // namespace hh
