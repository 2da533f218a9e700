// CarAiController: a waypoint traffic car of the highway ("AutonomousVehicle", layer "TrafficAI").
// It never steers: its WaypointPathMover follows the lane. It keeps its distance to the car or the
// player ahead, watches beside it during lane changes, answers the highway zones, stops after a
// crash and rejoins its lane, reports overtakes by the player and removes itself far behind them.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace hh {

class AudioSource;
class SceneObject;
class VehicleController;
class WaypointPathMover;

class CarAiController : public Component {
public:
    bool startCheckingLeft = false, startCheckingRight = false;
    Ref<SceneObject> IndicatorLightsparent; // first child the left lamps, second the right lamps
    Ref<SceneObject> Dimmers;               // flashing head lamps
    bool isCollided = false;
    Ref<SceneObject> player;
    Ref<AudioSource> sound;
    /// Cruise speeds drawn at start, metres per second (whole numbers from min to max).
    int cruiseSpeedMin = 15, cruiseSpeedMax = 24;
    /// The player must pass faster than this (km/h) for an overtake to count.
    float overtakeMinSpeedKmh = 150.0f;

    void enableChecking() { m_startChecking = true; }
    void disableChecking() { m_startChecking = false; }
    bool checking() const { return m_startChecking; }
    void startLeftIndicatorBlinking();
    void startRightIndicatorBlinking();
    void stopLeftIndicatorBlinking();
    void stopRightIndicatorBlinking();
    void startIndicatorBlinkingOnly();
    void startIndicatorBlinking();
    void stopIndicatorBlinking();
    void startSpeedInc();
    void startSpeedDec();
    void collisionHappened();
    void startDimmer();
    void stopDimmer();

    int cruiseSpeed() const { return m_mySpeedSetAtStart; }
    bool leftLampOn() const;
    bool rightLampOn() const;
    bool dimmersOn() const;

    /// Takes `player`'s vehicle (when the car was made before its player was set).
    void awakePlayer();

    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    Routine speedIncCo();
    Routine speedDecCo();
    Routine blink(int which); // 0 both (hazard), 1 left, 2 right
    Routine dimmersCo();
    Routine rejoin(int p);
    void lamp(int which, bool on);
    void stopRoutineId(RoutineId& id);
    void forwardCheck(float dt);
    void sideCheck(const Vec3& dir);

    WaypointPathMover* m_mover = nullptr;
    Ref<VehicleController> m_carRef;
    bool m_startChecking = false;
    bool m_indicatorEnabled = false, m_dimmerEnabled = false, m_triggerEnter = false;
    bool m_speedChangedInJunction = false, m_called = false;
    int m_mySpeedSetAtStart = 0;
    Vec3 m_myRotation{0.0f};
    static constexpr float kGiveUpSideChecks = 40.0f, kGiveWay = 60.0f;
    float m_heldFor = 0.0f;
    RoutineId m_speedInc = 0, m_speedDec = 0, m_hazard = 0, m_left = 0, m_right = 0, m_dimmers = 0, m_resume = 0;
};

} // namespace hh
