// The stationary crane: the player turns its jib, runs its trolley in and out and raises and lowers its
// rope while a control button is held. Its operation cuts the view to the crane's camera and shows its
// panel; the event it listens to (raised when the step's loads are placed) completes it.
#pragma once

#include "events/game_event_listener_mb.h"
#include "platform/core/math.h"

#include <string>
#include <vector>

namespace hh {

class Canvas;
class Collider;
class GameEvent;
class LineRendererArrow;
class VirtualCamera;

class staticCraneController : public GameEventListenerMB {
public:
    /// The values of `pressedValue` for each control.
    enum Control { TurnRight = 0, TurnLeft = 1, TrolleyOut = 2, TrolleyIn = 3, RopeUp = 4, RopeDown = 5, Released = 10 };

    bool isInitiated = false;
    Ref<VirtualCamera> toUseCamera;
    Ref<SceneObject> toOpen;
    std::vector<Ref<SceneObject>> toClose;
    Ref<Canvas> CraneCanvas;
    Ref<GameEvent> onStartOperation;
    /// Jib; turns about its own z axis.
    Ref<Transform> rotationBody;
    /// Trolley; moves along its local z axis.
    Ref<Transform> slidingBody;
    /// Rope; its length is its local y scale.
    Ref<Transform> rope;
    /// The hook hanging at the rope's end, kept there as the rope changes (below the trolley by the
    /// rope's length and `hookGap`).
    Ref<Transform> ropeEnd;
    float hookGap = 0.4f;
    float rotationSpeed = 20.0f;      // degrees per second
    float slidingSpeed = 3.0f;        // metres per second
    float ropeMovementSpeed = 3.0f;   // rope scale per second
    float slidingBodyFarLimit = 22.0f, slidingBodyNearLimit = 4.0f;
    float ropeUpLimit = 2.0f, ropeDownLimit = 16.0f;
    Ref<LineRendererArrow> rendererArrow;
    Ref<SceneObject> toPickup;

    void Inititate();
    void CompleteTask();
    /// Press of a crane button (see Control).
    void startOperation(int value);
    void stopOperation();
    /// Brings the trolley in and the rope up, a step each frame.
    void resetCrane();

    /// The event it listens to completes the operation.
    void OnEventRaised() override;
    void start() override;
    void update() override;

    int pressed() const { return pressedValue; }
    bool controlHeld() const { return playerNeedsSomething; }
    bool resetting() const { return m_resetting; }

private:
    Routine resetCraneLoop();
    void placeHook();

    bool playerNeedsSomething = false;
    int pressedValue = Released;
    bool m_resetting = false;
    RoutineId m_resetRoutine = 0;
};

/// A crane's load: taken up by the claw that enters its trigger, set down at the destination marker
/// that the carried load meets.
class CranePickable : public Component {
public:
    CranePickable();

    Ref<GameEvent> onPickup, onDrop;
    /// The level's own reactions, beside the events.
    CallbackList pickedUp, placed;
    std::string tagOfClaw = "craneHook";
    std::string tagOfDestination = "craneDestination";
    /// Local position and Euler angles under the marker's parent once set down.
    Vec3 OffsetPlacement{0.0f}, RotationPlacement{0.0f};

    bool pickedUpOnce() const { return oneTimePickup; }
    bool carried() const { return m_carried; }
    bool isPlaced() const { return m_placed; }

    void onTriggerEnter(Collider& other) override;

private:
    void freeClaw();

    bool oneTimePickup = false;
    bool m_carried = false;
    bool m_placed = false;
    Ref<SceneObject> m_claw; // the claw that carried it, given its tag back after the drop
};

} // namespace hh
