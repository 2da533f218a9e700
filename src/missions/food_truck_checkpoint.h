// One food stall: the food truck that drives into it is pulled into its serving position, the stall's
// camera goes live and the customer walks up; the food is handed over when the deliver button is
// pressed, and the customer walks away 1.5 s (real time) later as the parcel reaches them.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

namespace hh {

class VehicleController;
class VirtualCamera;
class WaypointList;

class FoodTruckCheckpoint : public Component {
public:
    Ref<VirtualCamera> cam;
    /// The customer, chosen at start by the stall's CitizenSelector.
    Ref<Transform> citizensTransform;
    Ref<SceneObject> food;
    Ref<WaypointList> comeWaypoint;
    Ref<WaypointList> goWaypoint;
    CallbackList toDoAfterDelivery;
    /// Run when a truck has been pulled in (the scene lowers other cameras, offers the button...).
    CallbackList onTruckArrived;

    void onTriggerEnter(Collider& other) override;
    void MoveFoodToCitizen();

    /// Whether the stall's trigger takes a truck (the level opens stalls one after another).
    void setOpen(bool open);
    bool isOpen() const;
    /// A truck is parked here and the food not yet handed over.
    bool isServing() const { return m_serving; }
    bool isServed() const { return m_served; }

private:
    Routine sendCustomerAway();
    void fireCustomer(const char* trigger);

    Ref<VehicleController> m_truck;
    bool m_serving = false;
    bool m_served = false;
};

} // namespace hh
