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

#include <cstdint>
#include <vector>

namespace hh {

class FlareBlinker;
class RigidBody;
class Light;
class SceneObject;
class TrafficLightSystem;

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

    /// A vehicle the car keeps out of junctions for (the player's): its body, and the box in the body's
    /// own frame that holds it (centre; half width and half length).
    struct KeepClear {
        Ref<Transform> body;
        Ref<RigidBody> rigidBody;
        Vec3 centre{0.0f};
        Vec2 halfSize{0.0f};
    };
    /// The car waits before the junction ahead (or the street's end, where it turns round) while that
    /// vehicle is in it (within `junctionRadius` of its middle), or is driving into it (within
    /// `junctionApproach`): a car taking another street swings a lane's width across as it rounds the
    /// corner, and a long vehicle turning swings its nose over the middle of the road. A vehicle wholly
    /// behind the car follows it through and is no reason to wait.
    KeepClear keepClearOf;
    float junctionRadius = 9.0f;
    float junctionApproach = 40.0f;
    float junctionLookAhead = 50.0f;
    float junctionCommit = 16.0f; // metres before the junction from which the car no longer stops for it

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
    /// Turning onto another street at the junction ahead, or round where its street ends: the way has
    /// been chosen and the indicator is on until the car is round the corner (or on any curve between
    /// lanes).
    bool turning() const { return m_indicating || (pathFollower && pathFollower->blending()); }

    bool blocked() const { return hitAtleastOnce; }
    /// The last verdict was to wait for the vehicle kept clear of in the junction ahead.
    bool waitingAtJunction() const { return m_junctionWait; }
    bool recentCollision() const { return RecentCollision; }
    float cruiseSpeed() const { return originalSpeed; }
    bool brakeLampsOn() const;
    /// Contacts with the player's vehicle that began (however many of its parts touch), pauses or not.
    int playerContacts() const { return m_playerContacts; }
    /// Rays cast since the car was made (for the traffic benchmark).
    long long raysCast() const { return m_rays; }
    /// Counts the times a traffic car (of any engine) came alive or stopped being live: a list of
    /// live cars kept by a caller holds while it stays the same (lamps and indicators switching on
    /// and off, which change the engine's own count at every step, do not change this).
    static std::uint64_t liveChanges() { return s_liveChanges; }

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onCollisionEnter(const Collision& collision) override;
    void onCollisionExit(const Collision& collision) override;

private:
    void detect();
    bool junctionOccupied() const;
    bool vehicleOnWayAhead() const;
    void playerContact(const SceneObject* other, bool begins);
    /// The connection a car arriving at `node` by `from` takes: one drawn at random, never the street
    /// it came by at that street's end. -1 for none (it drives on, or turns back at the end).
    int chooseConnection(const PathNode& node, size_t from);
    /// Plans the way at the junction coming up, if it is within a few metres; returns the metres the
    /// car can go before it needs to look again.
    float planTurn();
    /// Draws the way at the junction `at` on the car's street, and plans where to leave the street:
    /// where the two lanes cross, less the corner's half length.
    void plan(const SplinePath::NodeAt& at);
    /// Leaves for the planned street now, `late` metres past the planned place, rounding the corner.
    void takeTurn(float late);
    /// Within a few metres of the end of its street, where it will turn round.
    bool comingToTurnRound() const;
    /// Metres along the way to the node at `nodePercent` of the spline (negative once past it).
    float metresTo(double nodePercent) const;
    struct PlannedTurn {
        Ref<PathNode> node;
        const SplinePath* spline = nullptr; // the street it was planned on
        bool drivesOn = false;    // the draw was to stay on this street
        size_t to = 0;            // the connection of the node it takes
        double nodePercent = 0.0; // on the street the car is on
        float leaveAt = 0.0f;     // metres before the node at which it leaves the street
        float joinAt = 0.0f;      // metres past the other street's node point at which it joins it
        float corner = 0.0f;      // metres of travel round the corner
        PathDirection direction = PathDirection::Forward; // along the other street
        float offset = 0.0f;      // lateral, from the other street's centre line
    };
    PlannedTurn m_turn;
    struct Scan {
        const SplinePath* spline = nullptr;
        PathDirection direction = PathDirection::Forward;
        double at = 0.0;     // spline percent of the last look
        float againIn = 0.0f; // metres from there to the next
    } m_scan;
    Ref<PathNode> m_turnedAt; // joined the other street short of this node's point: passing it is no junction
    bool m_indicating = false;
    Vec3 lastPosition{0.0f};
    float originalSpeed = 0.0f;
    bool hitAtleastOnce = false;
    bool RecentCollision = false;
    bool m_junctionWait = false;
    int m_nodeListener = 0;
    long long m_rays = 0;
    inline static std::uint64_t s_liveChanges = 0;
    int m_playerContacts = 0;
    int m_playerParts = 0; // parts of the player's vehicle touching the car now
    std::vector<RaycastHit> m_hits; // kept between steps: casting allocates nothing
    PhysicsWorld::RayCandidates m_candidates; // what the step's rays could hit
    Ref<RigidBody> m_body;          // found once: the rays look through the car's own body
    bool m_bodyLooked = false;
    PhysicsWorld* m_world = nullptr; // the engine's, which outlives its scenes
    bool m_worldLooked = false;
    unsigned m_step = 0; // physics steps since the car was made
    float m_wheelTravel = 0.0f; // metres driven that the wheels have not turned for yet
    // The rays in the car's own frame, read from the ray points once.
    bool m_raysKnown = false, m_raysLocal = false;
    size_t m_rayPointsSeen = 0;
    int m_localRays = 0;
    Vec3 m_rayFrom[3], m_rayDir[3];
    Vec3 m_rayBoxCentre{0.0f}, m_rayBoxHalf{0.0f}; // the box the rays sweep, in the car's frame
    float m_rayBoxDistance = 0.0f;                  // for the look distance it was worked out for
    // The light check volume the rays met last, its light and its yaw (at the volume's pose then).
    Ref<SceneObject> m_volume;
    std::uint64_t m_volumeVersion = 0;
    Ref<TrafficLightSystem> m_volumeLight;
    float m_volumeYaw = 0.0f;
};

} // namespace hh
