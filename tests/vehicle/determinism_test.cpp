// Ten minutes of driving from the same seed and inputs end in the same state, bit for bit.
#include "fixtures/physics_fixture.h"
#include "platform/core/scene.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_builder.h"
#include "platform/vehicle/vehicle_controller.h"

#include <cstdint>
#include <cstring>

namespace hh::test {
namespace {

/// Drives to random points within 250 m of the start at random speeds, picking a new point when near.
class WanderingDriver : public Component {
public:
    // Needs a VehicleController on the same object, because the pointer is used without a check.
    void fixedUpdate() override {
        VehicleController* v = getComponent<VehicleController>();
        const Vec3 at = transform().position();
        // m_retarget starts at 0, so the first step picks a target before the default one is ever
        // steered for. Later the 40 seconds give up on a point that cannot be reached, for
        // instance one behind a crate.
        if (glm::length(m_target - at) < 15.0f || m_retarget <= 0.0f) {
            // The route comes from the engine's own generator, so the seed decides it. The braces
            // evaluate left to right, so x is drawn before z, and the speed last.
            Random& r = engine().random();
            m_target = {r.range(-250.0f, 250.0f), 0.0f, r.range(-250.0f, 250.0f)};
            m_speed = r.range(15.0f, 70.0f);
            m_retarget = 40.0f;
        }
        m_retarget -= engine().time().deltaTime();
        const Vec3 to = m_target - at;
        const float turn = deltaAngle(yawOf(transform().forward()), yawOf(to));
        VehicleInputs in;
        // Full lock from 30 degrees off course; 15 degrees give half lock.
        in.steer = std::clamp(turn / 30.0f, -1.0f, 1.0f);
        const float error = m_speed - v->speed();
        // Speeds are in km/h. Being 5 too slow gives full throttle, being 2 too fast gives 0.4
        // brake, and at 2 km/h or less the brake is let go.
        in.throttle = clamp01(error * 0.2f);
        in.brake = v->speed() > 2.0f ? clamp01(-error * 0.2f) : 0.0f;
        v->inputs() = in;
    }

private:
    Vec3 m_target{0.0f};
    float m_speed = 0.0f;
    float m_retarget = 0.0f;
};

void mix(std::uint64_t& h, float f) {
    std::uint32_t bits;
    // Hashing the bit pattern makes even 0.0 and -0.0 count as different.
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        h ^= (bits >> (8 * i)) & 0xffu;
        h *= 1099511628211ull;
    }
}

void mix(std::uint64_t& h, const Vec3& v) {
    mix(h, v.x);
    mix(h, v.y);
    mix(h, v.z);
}

/// A bus and a truck wandering among crates for ten minutes; the hash of every pose and velocity,
/// taken every ten seconds.
std::uint64_t runTenMinutes(std::uint64_t seed) {
    Engine e(seed);
    e.addSystem<PhysicsWorld>(e);
    // Filled when the scene is built, crates first, then bus and truck. The hash depends on this
    // order.
    std::vector<RigidBody*> bodies;
    e.scenes().registerScene(0, "drive", [&](Scene& s) {
        addFlatMesh(s, 600.0f);
        for (int i = 0; i < 6; ++i) {
            SceneObject& crate = addBox(s, "Crate", {i * 40.0f - 100.0f, 0.6f, 60.0f}, Vec3(1.2f), 300.0f);
            bodies.push_back(crate.getComponent<RigidBody>());
        }
        for (const VehicleSpec& spec : {busSpec(), truckSpec()}) {
            SceneObject& v = buildVehicle(s, spec);
            v.transform().setPosition({spec.name == "Bus" ? 0.0f : 20.0f, 0.0f, 0.0f});
            v.getComponent<VehicleController>()->startEngine();
            v.addComponent<WanderingDriver>();
            bodies.push_back(v.getComponent<RigidBody>());
        }
    });
    e.scenes().loadScene(0);
    std::uint64_t h = 1469598103934665603ull;
    // Counting from 1 puts the last of the 60 samples on frame 36000, the end of the drive.
    for (int frame = 1; frame <= 600 * 60; ++frame) {
        e.runFrame(kFrame);
        if (frame % 600 != 0) continue;
        for (RigidBody* b : bodies) {
            mix(h, b->transform().position());
            mix(h, b->velocity());
            mix(h, b->angularVelocity());
        }
    }
    return h;
}

TEST(DeterminismTest, TheSameSeedAndInputsGiveTheSameStateAfterTenMinutes) {
    const std::uint64_t first = runTenMinutes(42);
    const std::uint64_t second = runTenMinutes(42);
    EXPECT_EQ(first, second);
    EXPECT_NE(runTenMinutes(43), first) << "the hash does depend on what happened";
}

} // namespace
} // namespace hh::test
