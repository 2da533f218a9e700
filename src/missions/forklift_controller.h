// The forklift: forks raised and lowered while one of two buttons is held, a load taken up when the
// forks ("forkLiftForks") enter its trigger, and set down in a fixed pose when the carried load meets
// its destination marker.
#pragma once

#include "missions/cs_controller.h"
#include "platform/core/math.h"

namespace hh {

class Collider;
class LineRendererArrow;

class ForkliftController : public CS_Controller {
public:
    ForkliftController();

    static constexpr const char* kForksTag = "forkLiftForks";

    /// The forks; they move along their local y axis.
    Ref<Transform> forks;
    /// Fork travel per frame while a lift button is held.
    float operationSpeed = 0.02f;
    float forkUpperLimit = 1.6f;
    float forkLowerLimit = 0.15f;
    Ref<LineRendererArrow> rendererArrow;
    /// Run once each, when the loaded forks reach the top / bottom limit.
    CallbackList onLoadedReachTop, onLoadedReachBottom;
    /// The forks carry a load.
    bool isLoaded = false;

    void Inititate() override;
    using CS_Controller::Inititate;
    void ObjectPicked(Transform& load) override;
    void ObjectDropped(Transform& load) override;

    /// Press of the raise (0) or lower (1) button.
    void startOperation(int value);
    /// Release of either button.
    void stopOperation();
    /// The next load: the guide line's new target.
    void ChangeTarget(Transform& target);

    bool liftHeld() const { return playerNeedsSomething; }

    void update() override;

private:
    void FixTag();

    bool playerNeedsSomething = false;
    int buttonPressedValue = 0;
    bool onceUp = false;
    bool onceDown = false;
};

class ForkliftPickup : public CS_Pickable {
public:
    ForkliftPickup();

    /// Local position and Euler angles on the forks.
    Vec3 offsetPickup{0.0f}, rotationPickup{0.0f};
    /// Local position and Euler angles on the destination marker.
    Vec3 offsetDrop{0.0f}, rotationDrop{0.0f};

    /// On the forks now (picked up and not yet set down).
    bool carried() const { return m_carried; }

    void onTriggerEnter(Collider& other) override;

private:
    bool m_carried = false;
};

} // namespace hh
