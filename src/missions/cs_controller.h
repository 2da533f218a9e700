// The small base of the pick-and-drop machines: CS_Controller is the machine (its operation panel,
// cameras and objects switched on at the start of the operation and off at its end), CS_Pickable the
// load it fetches.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

#include <string>
#include <vector>

namespace hh {

class Canvas;

class CS_Controller : public Component {
public:
    /// Activated when the operation starts, deactivated when it completes.
    std::vector<Ref<SceneObject>> toOpen;
    /// Deactivated when the operation starts, activated when it completes.
    std::vector<Ref<SceneObject>> toClose;
    /// The operation panel.
    Ref<Canvas> controllerCanvas;
    /// The load to fetch.
    Ref<SceneObject> toPickup;
    CallbackList onStartOperation, onCompleteOperation, onPickupObject, onDropObject;
    /// The operation is running.
    bool isInitiated = false;

    /// The machine's reaction to a load set down at a destination.
    virtual void ObjectDropped(Transform& load);
    /// The machine's reaction to a load taken up by its claw.
    virtual void ObjectPicked(Transform& load);
    /// Starts the operation; a running operation is not started twice.
    virtual void Inititate();
    /// Starts the operation with this load as the one to fetch.
    virtual void Inititate(Transform& load);
    /// Completes a running operation; does nothing when none runs.
    virtual void CompleteTask();
};

class CS_Pickable : public Component {
public:
    CallbackList onPickup, onDrop;
    /// Tag of the claw collider that may pick the load up.
    std::string tagOfClaw;
    /// Tag of the destination marker.
    std::string tagOfDestination;
    /// The load has been picked up (it never is again).
    bool oneTimePickup = false;
    /// The machine that picked it up.
    Ref<CS_Controller> controller;

    virtual void Dropped() { onDrop.invoke(); }
    virtual void PickedUp() { onPickup.invoke(); }
};

} // namespace hh
