// VehicleController: the drivable vehicle on a root object with a RigidBody. Inputs written by the
// player's controls or a driver bot go through the engine and gearbox to the driven wheels; brakes,
// handbrake and speed-sensitive steering act on the rest. Reports speed, gear, revs, wheel contact and
// a simple damage value. Wheels follow `wheels`; the visual wheel objects and a "COM" child (the
// centre of mass) are found by name when it starts.
#pragma once

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/vehicle/drivetrain.h"
#include "platform/vehicle/wheel_set.h"

#include <memory>
#include <string>
#include <vector>

namespace hh {

class RigidBody;
class VehicleTrailer;
struct VehicleSettings;

/// What the driver asks for. Written by input sources (the input panel, a bot) and read every step.
struct VehicleInputs {
    float throttle = 0.0f; // 0..1
    float brake = 0.0f;    // 0..1
    float steer = 0.0f;    // -1 full left .. 1 full right
    bool handbrake = false;
};

class VehicleController : public Component {
public:
    /// How long the starter turns the engine over before it runs.
    static constexpr double kCrankSeconds = 1.0;

    // Build-time tuning (the vehicle builder fills it from a VehicleSpec).
    DrivetrainSpec drivetrain;
    std::vector<WheelSetup> wheels;
    float maxSpeed = 90.0f;          // km/h, forward
    float reverseSpeedLimit = 20.0f; // km/h
    float maxSteerAngle = 35.0f;     // degrees, at walking pace
    float highSpeedSteerAngle = 8.0f; // degrees, from steerLimitSpeed on
    float steerLimitSpeed = 80.0f;   // km/h
    float steerSpeed = 70.0f;        // degrees per second the wheels turn
    float brakeForce = 60000.0f;     // newtons, all wheels, full brake
    float handbrakeForce = 40000.0f; // newtons, handbrake wheels
    float aeroDrag = 3.0f;           // newtons per (m/s)^2
    float rollingResistance = 0.01f; // share of the weight
    float damageSpeedThreshold = 12.0f; // km/h of impact that leave no dent
    /// Where a trailer's kingpin sits, in the root's local frame.
    Vec3 hitchPoint{0.0f};
    /// Layers the wheels can stand on.
    LayerMask groundMask = kAllLayers;

    // Run-time switches.
    /// False: no input reaches the vehicle and it brakes gently.
    bool canControl = true;
    bool useDamage = false;
    bool lowBeamHeadLightsOn = false;
    /// Shift like the semi-automatic gearbox whatever the settings say (the forward/reverse shifter).
    bool semiAutomaticGear = false;

    VehicleInputs& inputs() { return m_inputs; }
    const VehicleInputs& inputs() const { return m_inputs; }
    /// What reached the vehicle in the last step, after the control flag and the pedal swap of the
    /// automatic gearbox in reverse.
    float throttleInput() const { return m_applied.throttle; }
    float brakeInput() const { return m_applied.brake; }
    float steerInput() const { return m_applied.steer; }
    bool handbrakeInput() const { return m_applied.handbrake; }

    /// km/h, whichever way it moves along the road.
    float speed() const;
    /// Steered axle to the middle of the fixed axles, metres (0 until the wheels are built).
    float wheelbase() const { return m_wheelbase; }
    /// Where the middle of the fixed axles sits along the vehicle, local Z (negative: behind the root).
    float fixedAxleZ() const { return m_fixedAxleZ; }
    /// m/s along the vehicle's forward axis (negative backwards).
    float signedForwardSpeed() const;
    /// +1, or -1 while in reverse gear.
    int direction() const { return currentGear() == Drivetrain::kReverse ? -1 : 1; }
    /// 0 neutral, 1..n forward, -1 reverse.
    int currentGear() const { return m_drivetrain.gear(); }
    std::string gearLabel() const { return m_drivetrain.gearLabel(); }
    int gearCount() const { return m_drivetrain.gearCount(); }
    float rpm() const { return m_drivetrain.rpm(); }
    GearboxMode gearboxMode() const;
    const Drivetrain& engineAndGearbox() const { return m_drivetrain; }

    void shiftUp();
    void shiftDown();
    /// The shifter of the semi-automatic gearbox: 0 forward (first gear), 1 neutral, 2 reverse.
    void setDirectionGear(int position);

    bool engineRunning() const { return m_drivetrain.running(); }
    bool engineStarting() const { return m_drivetrain.cranking(); }
    void startEngine();
    void killEngine();
    /// Cranks for kCrankSeconds, then runs. The caller runs it: startRoutine(v.startEngineDelayed()).
    Routine startEngineDelayed();

    /// 0 (as new) to 1 (wrecked); grows with hits above damageSpeedThreshold while useDamage is on.
    float damage() const { return m_damage; }
    void repair() { m_damage = 0.0f; }

    int wheelCount() const;
    VehicleWheel& wheel(int i);
    VehicleWheel* findWheel(const std::string& name);
    VehicleWheel* frontRightWheel() { return findWheel("Wheel_Front_R"); }
    VehicleWheel* rearRightWheel() { return findWheel("Wheel_Rear_R"); }
    /// The "COM" child marking the centre of mass; null when the vehicle has none.
    Transform* centerOfMassTransform() const;
    RigidBody* rigidBody() const;
    /// The trailer coupled to it, if any.
    VehicleTrailer* attachedTrailer() const { return m_trailer.get(); }

    void awake() override;
    void start() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override;
    void onCollisionEnter(const Collision& collision) override;

private:
    friend class VehicleTrailer;
    void ensureWheels();
    void drive(float dt);
    float steerLimit(float speedKmh) const;
    void applySteering();

    Drivetrain m_drivetrain;
    std::unique_ptr<WheelSet> m_wheelSet;
    Ref<RigidBody> m_body;
    Ref<VehicleTrailer> m_trailer;
    VehicleSettings* m_settings = nullptr;
    VehicleInputs m_inputs;
    VehicleInputs m_applied;
    float m_steerAngle = 0.0f; // degrees at the middle of the steered axle
    float m_damage = 0.0f;
    float m_reverseHold = 0.0f; // seconds the brake has been held at a standstill
    float m_wheelbase = 0.0f;  // steered axle to the middle of the fixed ones
    float m_fixedAxleZ = 0.0f;
};

} // namespace hh
