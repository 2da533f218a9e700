// Scene 7, the police chase: the player's vehicle, with a light bar and a siren, follows a car that
// flees through the town. The chase is won by staying within the distance limit until the time is
// up; a car that gets further away escapes.
#pragma once

#include "autoplay/driving_path.h"
#include "scenes/extra_mode.h"

namespace hh {

class AudioSource;
class LightbarDemo;
class PathFollower;
class toggle_color;
struct GameContent;

class PoliceChaseMode : public ExtraModeController {
public:
    Ref<Transform> fleeingCar;
    /// What moves it along `route`, from `startAlong` metres in.
    Ref<PathFollower> fleeingFollower;
    /// The fleeing car's way through the town.
    DrivingPath route;
    float chaseSeconds = 60.0f;
    float distanceLimit = 70.0f;
    /// The car waits this long before it runs.
    float headStart = 3.0f;
    float fleeSpeed = 9.0f; // m/s on straight road
    float startAlong = 30.0f;
    /// Where the light bar sits on the player's vehicle.
    float roofHeight = 3.2f;
    Ref<LightbarDemo> lightBar;
    Ref<AudioSource> siren;
    Ref<toggle_color> sirenButton;

    /// Bound to the siren button: the light bar and the siren on or off, kept for the next chase.
    void ToggleSiren();
    bool sirenOn() const;

    float gap() const;
    float fleeingAlong() const { return m_along; }
    /// Where the player should head to keep on the car's trail: ahead of the player along the route,
    /// never past the car.
    Vec3 trailPoint(float lookahead) const;
    /// The speed the route allows where the player last was on it (slow in the corners).
    float trailSpeedLimit() const { return route.empty() ? 0.0f : route.speedLimitAt(m_playerAlong); }

protected:
    void begin() override;
    void play() override;

private:
    friend void buildPoliceChaseScene(Scene& scene, const GameContent& content);
    void applySiren();
    float m_along = 0.0f;
    // Where the player was last found on the route: the search goes on from there.
    mutable size_t m_playerSegment = 0;
    mutable float m_playerAlong = 0.0f;
};

void buildPoliceChaseScene(Scene& scene, const GameContent& content);

} // namespace hh
