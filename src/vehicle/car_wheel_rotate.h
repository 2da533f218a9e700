// CarWheelRotate: on a car moved along a path by its PathFollower (not by physics), turns the wheels by
// the distance the car covered each frame, and brakes softly while something stands in front of it:
// three forward rays each physics step; while one of them sees something the follower's speed falls a
// step every frame, and once they are clear it climbs back a larger step at a time to where it started.
#pragma once

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/paths/path_follower.h"
#include "platform/physics/physics_world.h"

#include <vector>

namespace hh {

class CarWheelRotate : public Component {
public:
    std::vector<Ref<Transform>> carWheels;
    /// Degrees about the wheel's own axes per metre travelled.
    Vec3 multiple{120.0f, 0.0f, 0.0f};
    std::vector<Ref<Transform>> rayPoints;
    Ref<PathFollower> follower;
    LayerMask toDetect = 0;
    float detectDistance = 10.0f;
    /// Speed taken off, and given back, per frame (not per second).
    float reductionSpeed = 0.05f;
    float increaseSpeed = 0.2f;

    /// Binds the car's parts by name: the four wheels ("Wheel_Front_L" ...) when all are there, the
    /// three ray points ("RaycastPoint_Center", "_Right", "_Left"; made 0.5 m above the car, straight
    /// ahead and 5 degrees right and left, when missing) and the follower on the same object.
    void setUp();

    void start() override;
    void fixedUpdate() override;
    void update() override;

    bool obstacleSeen() const { return m_hitAtleastOnce; }
    float originalSpeed() const { return m_originalSpeed; }

private:
    Vec3 m_lastPosition{0.0f};
    float m_originalSpeed = 0.0f;
    bool m_hitAtleastOnce = false;
    std::vector<RaycastHit> m_hits; // reused: no allocation per step
};

} // namespace hh
