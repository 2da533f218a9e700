// SplineTrafficAI: a town traffic car moved along a spline by its PathFollower. It never steers: it
// looks ahead with three rays each physics step, brakes for what it sees and for red or yellow lights
// that face it, eases back to cruise speed, stops for 5 s when the player runs into it, and at
// junctions may take another connected spline, keeping to its side of the road.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/paths/path_follower.h"
#include "platform/paths/path_node.h"
#include "platform/physics/physics_world.h"

#include <vector>

namespace hh {

class FlareBlinker;
class Light;
class SceneObject;

class SplineTrafficAI : public Component {
public:
    SplineTrafficAI();

    std::vector<Ref<SceneObject>> carWheels;
    Vec3 multiple{120.0f, 0.0f, 0.0f};
    std::vector<Ref<SceneObject>> rayPoints; // centre, right, left
    Ref<PathFollower> pathFollower;
    bool useJunctions = false;
    LayerMask toDetect = 0;
    float detectDistance = 10.0f;
    float reductionSpeed = 0.15f;
    float increaseSpeed = 0.2f;
    bool trafficLightDetect = false;
    bool _headLightOn = false;
    Ref<FlareBlinker> rightIndicatorFront, rightIndicatorBack, leftIndicatorFront, leftIndicatorBack;
    Ref<Light> brakeLightsRight, brakeLightLeft;
    Ref<SceneObject> headLights;
    /// Invoked once per collision pause the player starts (the level's damage counter listens).
    CallbackList onPlayerHit;

    /// Binds wheels, ray points, follower and lamps by the names of the car's children.
    void setUp();

    void LeftIndicator();
    void RightIndicator();
    void ResetIndicators();
    void BrakeLightsOn();
    void BrakeLightsOff();
    void ReduceSpeed();
    void IncreaseSpeed();
    void CloseTrafficLightDetect() { trafficLightDetect = false; }
    void ResetIntensity();
    void OnNode(const std::vector<PathFollower::NodePass>& passed);
    void SwitchSpline(const PathNode::Connection& from, const PathNode::Connection& to);

    bool blocked() const { return hitAtleastOnce; }
    bool recentCollision() const { return RecentCollision; }
    float cruiseSpeed() const { return originalSpeed; }
    bool brakeLampsOn() const;
    /// Collisions with the player's vehicle that began, pauses or not.
    int playerContacts() const { return m_playerContacts; }
    /// Rays cast since the car was made (for the traffic benchmark).
    long long raysCast() const { return m_rays; }

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& collision) override;

private:
    void detect();
    void playerContact(const SceneObject* other);
    Vec3 lastPosition{0.0f};
    float originalSpeed = 0.0f;
    bool hitAtleastOnce = false;
    bool RecentCollision = false;
    int m_nodeListener = 0;
    long long m_rays = 0;
    int m_playerContacts = 0;
    std::vector<RaycastHit> m_hits; // kept between steps: casting allocates nothing
};

} // namespace hh
