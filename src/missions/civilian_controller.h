// A pedestrian on a walking rig (rig root, a holder, then the pedestrian): it walks its waypoints,
// plays idle moves and runs where the walkway's zones say, and falls when a vehicle hits it faster
// than 3.5 m/s; 3 s later (real time) its whole rig is removed.
#pragma once

#include "platform/core/component.h"

#include <string>

namespace hh {

class Animator;

class CivilianController : public Component {
public:
    CivilianController();

    /// Speeds of the rig's follower while running and walking (m/s).
    static constexpr float kRunSpeed = 5.0f;
    static constexpr float kWalkSpeed = 2.5f;
    /// A hit must be faster than this (m/s) to knock a pedestrian down.
    static constexpr float kHitSpeed = 3.5f;

    void start() override;
    void onCollisionEnter(const Collision& collision) override;
    void onTriggerEnter(Collider& other) override;

    void PlayAnimation(const std::string& animName);
    void StartRunning();
    void StopRunning();

    bool isDead() const { return m_dead; }

private:
    Routine removeRig();
    void die();

    Ref<Animator> civilianAnim;
    bool m_dead = false;
};

} // namespace hh
