/*
 * Turns a path-driven car's wheels from its own movement and throttles its PathFollower when a ray
 * finds an obstacle. setUp binds the parts, and start notes the follower's speed as the level to
 * recover to, so the follower must be bound by then. fixedUpdate leaves the rays' result in
 * m_hitAtleastOnce, and update acts on that flag every frame until the next physics step refreshes
 * it.
 */
#include "vehicle/car_wheel_rotate.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/physics/rigid_body.h"

namespace hh {

void CarWheelRotate::setUp() {
    SceneObject& car = sceneObject();
    const char* wheels[] = {"Wheel_Front_L", "Wheel_Front_R", "Wheel_Rear_L", "Wheel_Rear_R"};
    SceneObject* found[4] = {};
    bool all = true;
    // The lookup stands before "&& all", so every name is tried even after a miss. The wheels are
    // then bound all together or not at all.
    for (int i = 0; i < 4; ++i) all = (found[i] = car.findChild(wheels[i])) != nullptr && all;
    if (all)
        for (SceneObject* w : found) carWheels.emplace_back(&w->transform());
    const char* rays[] = {"RaycastPoint_Center", "RaycastPoint_Right", "RaycastPoint_Left"};
    SceneObject* points[3] = {};
    all = true;
    for (int i = 0; i < 3; ++i) all = (points[i] = car.findChild(rays[i])) != nullptr && all;
    // If even one point is missing, all three are created and take the place of those that were
    // found.
    if (!all) {
        const float yaws[] = {0.0f, 5.0f, -5.0f};
        for (int i = 0; i < 3; ++i) {
            SceneObject& p = car.scene().createObject(rays[i], &car);
            p.transform().setPosition(car.transform().position() + kUp * 0.5f);
            p.transform().setRotation(car.transform().rotation() * eulerToQuat({0.0f, yaws[i], 0.0f}));
            points[i] = &p;
        }
    }
    // The lists are only appended to: a second setUp on the same car would bind the parts again
    // and turn each wheel twice.
    for (SceneObject* p : points) rayPoints.emplace_back(&p->transform());
    follower = Ref<PathFollower>(car.getComponent<PathFollower>());
}

void CarWheelRotate::start() {
    m_lastPosition = transform().position();
    if (follower) m_originalSpeed = follower->speed();
}

void CarWheelRotate::fixedUpdate() {
    bool hit = false;
    if (PhysicsWorld* world = PhysicsWorld::find(engine())) {
        RayQuery q;
        q.mask = toDetect;
        // The car's own body is left out, or a ray starting inside it could report the car as its
        // own obstacle.
        q.ignoreBody = getComponent<RigidBody>();
        RaycastHit h;
        for (const auto& point : rayPoints) {
            const Transform* p = point.get();
            if (p && world->raycast(p->position(), p->forward(), detectDistance, q, h)) {
                hit = true;
                break;
            }
        }
    }
    m_hitAtleastOnce = hit;
}

void CarWheelRotate::update() {
    PathFollower* f = follower.get();
    if (!f) return;
    const Vec3 pos = transform().position();
    if (pos != m_lastPosition) {
        const float moved = glm::length(pos - m_lastPosition);
        // At the default multiple, 0.1 m of travel turns a wheel by 12 degrees.
        for (auto& w : carWheels)
            if (w) w->rotateLocal(multiple * moved);
        m_lastPosition = pos;
    }
    // With the default steps, 20 frames behind an obstacle cost about 1.0 of speed, which some 5
    // clear frames give back.
    if (m_hitAtleastOnce) f->setSpeed(f->speed() - reductionSpeed);
    else if (f->speed() < m_originalSpeed) f->setSpeed(f->speed() + increaseSpeed);
}

} // namespace hh
