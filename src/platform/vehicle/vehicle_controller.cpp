#include "platform/vehicle/vehicle_controller.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_settings.h"
#include "platform/vehicle/vehicle_trailer.h"

#include <algorithm>
#include <cmath>

namespace hh {

namespace {
constexpr float kG = 9.81f;
constexpr float kStandstill = 0.3f;        // m/s: slower than this counts as standing
constexpr float kGentleBrake = 0.25f;      // brake pedal while nobody may drive it
constexpr float kParkingHold = 0.15f;      // brake that brings a vehicle left without pedals to rest
constexpr float kCreep = 0.6f;             // m/s below which the parking hold takes over
constexpr float kReverseHoldSeconds = 0.4f; // brake held this long at a standstill selects reverse
constexpr float kLimiterBand = 2.0f;       // km/h below a speed limit where the throttle fades out
} // namespace

void VehicleController::awake() {
    m_settings = &VehicleSettings::of(engine());
    m_body = getComponent<RigidBody>();
    if (!m_body) engine().log().errorf("{} needs a RigidBody on its object to drive", describe());
}

void VehicleController::start() { ensureWheels(); }

void VehicleController::ensureWheels() {
    if (m_wheelSet || !m_body || !m_body->bulletBody()) return;
    PhysicsWorld* world = PhysicsWorld::find(engine());
    if (!world) return;
    // The tuning may have been filled in after the component was added; what the engine and gear
    // were set to since carries over.
    const bool running = m_drivetrain.running();
    const int gear = m_drivetrain.gear();
    m_drivetrain = Drivetrain(drivetrain);
    m_drivetrain.selectGear(gear);
    if (running) m_drivetrain.start();
    RigidBody& body = *m_body;
    if (Transform* com = centerOfMassTransform()) body.centerOfMass = com->localPosition();
    // A vehicle must keep feeling the road under its wheels.
    body.allowSleep = false;
    m_wheelSet = std::make_unique<WheelSet>(*world, body, wheels, groundMask);

    float steerZ = 0.0f, fixedZ = 0.0f;
    int steered = 0, fixed = 0;
    for (const WheelSetup& w : wheels) {
        if (w.steer) {
            steerZ += w.position.z;
            ++steered;
        } else {
            fixedZ += w.position.z;
            ++fixed;
        }
    }
    m_fixedAxleZ = fixed ? fixedZ / static_cast<float>(fixed) : 0.0f;
    m_wheelbase = steered ? steerZ / static_cast<float>(steered) - m_fixedAxleZ : 0.0f;
}

GearboxMode VehicleController::gearboxMode() const {
    if (semiAutomaticGear) return GearboxMode::SemiAutomatic;
    const VehicleSettings& s = m_settings ? *m_settings : VehicleSettings::of(engine());
    if (!s.automaticGear) return GearboxMode::Manual;
    return s.autoReverse ? GearboxMode::Automatic : GearboxMode::SemiAutomatic;
}

float VehicleController::speed() const {
    RigidBody* b = m_body.get();
    if (!b) return 0.0f;
    // Along the road only: Bullet leaves the springs' last push in the body's vertical velocity, so
    // a vehicle at rest would otherwise read a crawl.
    const Vec3 v = b->velocity();
    const Vec3 up = transform().up();
    return glm::length(v - up * glm::dot(v, up)) * 3.6f;
}

float VehicleController::signedForwardSpeed() const {
    RigidBody* b = m_body.get();
    return b ? glm::dot(b->velocity(), transform().forward()) : 0.0f;
}

void VehicleController::shiftUp() { m_drivetrain.shiftUp(); }
void VehicleController::shiftDown() { m_drivetrain.shiftDown(); }

void VehicleController::setDirectionGear(int position) {
    switch (position) {
    case 0: m_drivetrain.selectGear(1); break;
    case 1: m_drivetrain.selectGear(Drivetrain::kNeutral); break;
    case 2: m_drivetrain.selectGear(Drivetrain::kReverse); break;
    default: break;
    }
}

void VehicleController::startEngine() { m_drivetrain.start(); }
void VehicleController::killEngine() { m_drivetrain.stop(); }

Routine VehicleController::startEngineDelayed() {
    Ref<VehicleController> self(this);
    if (m_drivetrain.running()) co_return;
    m_drivetrain.crank();
    co_await waitForSeconds(kCrankSeconds);
    // Killed while cranking, or gone: nothing more to do.
    if (!self || !m_drivetrain.cranking()) co_return;
    m_drivetrain.start();
}

int VehicleController::wheelCount() const { return m_wheelSet ? m_wheelSet->count() : 0; }

VehicleWheel& VehicleController::wheel(int i) {
    ensureWheels();
    return m_wheelSet->wheel(i);
}

VehicleWheel* VehicleController::findWheel(const std::string& name) {
    ensureWheels();
    if (!m_wheelSet) return nullptr;
    for (int i = 0; i < m_wheelSet->count(); ++i) {
        if (m_wheelSet->wheel(i).name() == name) return &m_wheelSet->wheel(i);
    }
    return nullptr;
}

Transform* VehicleController::centerOfMassTransform() const { return transform().find("COM"); }

RigidBody* VehicleController::rigidBody() const { return m_body.get(); }

void VehicleController::onDisable() {
    // Nobody drives it now: no drive, brakes on, so it stands where it was left.
    m_applied = {};
    if (!m_wheelSet || !m_wheelSet->valid()) return;
    for (int i = 0; i < m_wheelSet->count(); ++i) {
        m_wheelSet->setDriveForce(i, 0.0f);
        m_wheelSet->setBrakeForce(i, brakeForce / static_cast<float>(m_wheelSet->count()));
    }
}

void VehicleController::fixedUpdate() {
    ensureWheels();
    if (!m_wheelSet || !m_wheelSet->valid()) return;
    drive(engine().time().fixedDeltaTime());
}

void VehicleController::update() {
    if (!m_wheelSet || !m_wheelSet->valid()) return;
    m_wheelSet->readBack();
    m_wheelSet->placeVisuals();
}

float VehicleController::steerLimit(float speedKmh) const {
    return lerp(maxSteerAngle, highSpeedSteerAngle, clamp01(speedKmh / std::max(steerLimitSpeed, 1.0f)));
}

void VehicleController::drive(float dt) {
    RigidBody& body = *m_body;
    const float v = signedForwardSpeed();
    const float kmh = std::abs(v) * 3.6f;
    const bool standing = std::abs(v) < kStandstill;

    VehicleInputs in = canControl ? m_inputs : VehicleInputs{};
    in.throttle = clamp01(in.throttle);
    in.brake = clamp01(in.brake);
    in.steer = std::clamp(in.steer, -1.0f, 1.0f);
    float throttle = in.throttle;
    float brake = canControl ? in.brake : kGentleBrake;

    const GearboxMode mode = gearboxMode();
    if (mode == GearboxMode::Automatic && canControl) {
        if (currentGear() == Drivetrain::kReverse) {
            // In reverse the pedals swap: brake drives backwards, throttle brakes and, once the
            // vehicle stands, selects forward again.
            if (in.throttle > 0.1f && standing) {
                m_drivetrain.selectGear(1);
                throttle = in.throttle;
                brake = in.brake;
            } else {
                throttle = in.brake;
                brake = in.throttle;
            }
            m_reverseHold = 0.0f;
        } else {
            const bool holding = in.brake > 0.1f && in.throttle < 0.1f && standing;
            m_reverseHold = holding ? m_reverseHold + dt : 0.0f;
            if (m_reverseHold >= kReverseHoldSeconds) {
                m_drivetrain.selectGear(Drivetrain::kReverse);
                throttle = in.brake;
                brake = 0.0f;
                m_reverseHold = 0.0f;
            } else if (currentGear() == Drivetrain::kNeutral && in.throttle > 0.1f) {
                m_drivetrain.selectGear(1);
            }
        }
    }

    if (!engineRunning()) throttle = 0.0f;
    if (currentGear() > 0) throttle *= clamp01((maxSpeed - std::max(v, 0.0f) * 3.6f) / kLimiterBand);
    if (currentGear() == Drivetrain::kReverse) throttle *= clamp01((reverseSpeedLimit - std::max(-v, 0.0f) * 3.6f) / kLimiterBand);

    // Engine and gearbox.
    float drivenRadius = 0.0f;
    int driven = 0, handbraked = 0;
    float shares = 0.0f;
    for (const WheelSetup& w : wheels) {
        if (w.drive) {
            drivenRadius += w.radius;
            ++driven;
        }
        if (w.handbrake) ++handbraked;
        shares += w.brakeShare;
    }
    drivenRadius = driven ? drivenRadius / static_cast<float>(driven) : 0.5f;
    const float wheelTorque = m_drivetrain.update(dt, v / drivenRadius, throttle, mode);

    // Bullet ignores a wheel's brake while it has drive force, so braking takes the drive away.
    const bool braking = brake > 0.02f;
    const float hold = (!braking && throttle < 0.02f && std::abs(v) < kCreep) ? kParkingHold : 0.0f;
    for (int i = 0; i < m_wheelSet->count(); ++i) {
        const WheelSetup& w = wheels[static_cast<size_t>(i)];
        const bool handbraking = in.handbrake && w.handbrake;
        float drive = 0.0f;
        if (w.drive && !braking && !handbraking) drive = wheelTorque / drivenRadius / static_cast<float>(driven);
        float stop = brakeForce * std::max(brake, hold) * (shares > 0.0f ? w.brakeShare / shares : 0.0f);
        if (handbraking) stop += handbrakeForce / static_cast<float>(handbraked);
        m_wheelSet->setDriveForce(i, drive);
        m_wheelSet->setBrakeForce(i, stop);
    }

    // Steering, narrowing with speed.
    const float target = in.steer * steerLimit(kmh);
    m_steerAngle = moveTowards(m_steerAngle, target, steerSpeed * dt);
    applySteering();

    // Air and rolling resistance.
    const float resist = aeroDrag * v * std::abs(v) + rollingResistance * body.mass * kG * std::clamp(v / 0.5f, -1.0f, 1.0f);
    body.addForce(-transform().forward() * resist);

    m_applied = {throttle, brake, in.steer, in.handbrake};
}

void VehicleController::applySteering() {
    // Ackermann: each steered wheel points at the same turning centre on the line of the fixed axles.
    const bool straight = std::abs(m_steerAngle) < 0.01f || m_wheelbase <= 0.0f;
    const float turnRadius = straight ? 0.0f : m_wheelbase / std::tan(radians(m_steerAngle));
    for (int i = 0; i < m_wheelSet->count(); ++i) {
        const WheelSetup& w = wheels[static_cast<size_t>(i)];
        if (!w.steer) continue;
        float angle = 0.0f;
        if (!straight) {
            const float lever = w.position.z - m_fixedAxleZ;
            angle = degrees(std::atan(lever / (turnRadius - w.position.x)));
        }
        m_wheelSet->setSteer(i, angle);
    }
}

void VehicleController::onCollisionEnter(const Collision& collision) {
    if (!useDamage) return;
    const float impact = glm::length(collision.relativeVelocity) * 3.6f;
    if (impact <= damageSpeedThreshold) return;
    m_damage = std::min(1.0f, m_damage + (impact - damageSpeedThreshold) / 100.0f);
}

} // namespace hh
