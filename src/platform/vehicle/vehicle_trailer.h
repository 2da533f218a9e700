// VehicleTrailer: a trailer with its own RigidBody and wheels that couples to a vehicle with a ball
// joint at its kingpin. Coupled, it brakes with the vehicle and its landing legs are up; uncoupled it
// stands on its parking brake and legs.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/vehicle/wheel_set.h"

#include <memory>
#include <vector>

class btTypedConstraint;

namespace hh {

class Collider;
class RigidBody;
class VehicleController;

class VehicleTrailer : public Component {
public:
    VehicleTrailer();
    ~VehicleTrailer() override;

    std::vector<WheelSetup> wheels;
    /// The kingpin, in the trailer's local frame: where it turns on the vehicle.
    Vec3 hitchPoint{0.0f, 1.2f, 5.0f};
    /// Newtons, all wheels, with the vehicle's brake pedal fully down (and while parked).
    float brakeForce = 50000.0f;
    /// Support at the front while uncoupled; switched off while coupled.
    Ref<Collider> landingGear;
    LayerMask groundMask = kAllLayers;

    /// Couples where the two stand now: the joint holds the kingpin at its current place on the
    /// vehicle. Returns false when either body is missing.
    bool attachTo(VehicleController& vehicle);
    void detach();
    VehicleController* attachedVehicle() const { return m_vehicle.get(); }
    bool isAttached() const { return attachedVehicle() != nullptr; }

    RigidBody* rigidBody() const { return m_body.get(); }
    int wheelCount() const;
    VehicleWheel& wheel(int i);

    void awake() override;
    void start() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override;

private:
    void ensureWheels();

    Ref<RigidBody> m_body;
    Ref<VehicleController> m_vehicle;
    std::unique_ptr<WheelSet> m_wheelSet;
    std::unique_ptr<btTypedConstraint> m_joint;
};

} // namespace hh
