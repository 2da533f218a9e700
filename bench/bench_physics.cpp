// What the engine's physics costs per step over Bullet itself: 30 buses circling on a road mesh,
// driven through the engine (controllers, transform sync both ways, contact reports, wheel visuals)
// against the same bodies and ray-cast vehicles stepped in a bare Bullet world.
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/vehicle/vehicle_builder.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/wheel_set.h"

#include "bench_main.h"
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace hh;

constexpr float kStep = 0.02f;
constexpr float kSpeedKmh = 30.0f;
constexpr float kSteer = 0.5f;
// 150 steps of 0.02 s are 3 s of driving, run untimed by both benchmarks so that the buses are
// moving and turning when timing starts.
constexpr int kWarmUpSteps = 150;

// The road: a flat triangle grid, 1.2 km square, in 25 m cells.
struct Road {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    Road() {
        // The sizes give n = 1200 / 25 = 48 cells a side, so 49 x 49 = 2401 vertices and 48 x 48 x
        // 2 = 4608 triangles.
        const float half = 600.0f, cell = 25.0f;
        const int n = static_cast<int>(2.0f * half / cell);
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) vertices.push_back({-half + i * cell, 0.0f, -half + j * cell});
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                // Relies on the vertices being stored with j running fastest. In the first cell a
                // = 0 and b = 49, giving the triangles 0, 1, 49 and 49, 1, 50; this winding makes
                // both normals point up.
                const auto a = static_cast<std::uint32_t>(i * (n + 1) + j), b = a + static_cast<std::uint32_t>(n + 1);
                indices.insert(indices.end(), {a, a + 1, b, b, a + 1, b + 1});
            }
        }
    }
};

// Buses start on a grid 150 m apart, far enough that their circles never meet.
Vec3 startOf(int i) { return {static_cast<float>(i % 6) * 150.0f - 375.0f, 0.0f, static_cast<float>(i / 6) * 150.0f - 300.0f}; }

// Both benchmarks take their bus from here, so a change to the spec reaches the two sides alike.
VehicleSpec benchBus() {
    VehicleSpec spec = busSpec();
    spec.maxSpeed = kSpeedKmh; // the controller's limiter holds them at this speed
    return spec;
}

void BM_PhysicsStepEngine(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Road road;
    Engine e(1);
    e.addSystem<PhysicsWorld>(e);
    e.scenes().registerScene(0, "bench", [&](Scene& s) {
        s.createObject("Road").addComponent<MeshCollider>(road.vertices, road.indices);
        for (int i = 0; i < count; ++i) {
            SceneObject& bus = buildVehicle(s, benchBus());
            bus.transform().setPosition(startOf(i));
            VehicleController& v = *bus.getComponent<VehicleController>();
            v.startEngine();
            // Set once and held: full throttle against the speed limit and a constant steer keep
            // each bus on its circle for the whole run.
            v.inputs().throttle = 1.0f;
            v.inputs().steer = kSteer;
        }
    });
    e.scenes().loadScene(0);
    // One physics step per frame.
    for (int i = 0; i < kWarmUpSteps; ++i) e.runFrame(kStep);
    for (auto _ : state) e.runFrame(kStep);
    // Counts one item per bus and step, so the reported rate is bus steps per second.
    state.SetItemsProcessed(state.iterations() * count);
}

// Bullet's default wheel ray also tests the vehicle's own chassis, which the wheel rays start in;
// a fair baseline skips it, as the engine does.
class SelfSkippingRaycaster : public btVehicleRaycaster {
public:
    // Keeps references only, so the world and the body must outlive the raycaster.
    SelfSkippingRaycaster(btDynamicsWorld& world, const btCollisionObject& self) : m_world(world), m_self(self) {}
    // Bullet's vehicle takes a non-null return as ground under the wheel and reads the result;
    // null leaves the wheel in the air.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Ray : btCollisionWorld::ClosestRayResultCallback {
            Ray(const btVector3& a, const btVector3& b, const btCollisionObject& self) : ClosestRayResultCallback(a, b), skip(self) {}
            // Replaces Bullet's own group and mask test: whatever is not the bus itself can be
            // hit.
            bool needsCollision(btBroadphaseProxy* p) const override { return p->m_clientObject != &skip; }
            const btCollisionObject& skip;
        } ray(from, to, m_self);
        m_world.rayTest(from, to, ray);
        if (!ray.hasHit()) return nullptr;
        // upcast() gives null for a collision object that is not a rigid body, which the next line
        // treats as no ground.
        btRigidBody* body = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
        if (!body || !body->hasContactResponse()) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        // How far along the ray the hit lies, from 0 to 1; the vehicle works out the suspension
        // length from it.
        result.m_distFraction = ray.m_closestHitFraction;
        return body;
    }

private:
    btDynamicsWorld& m_world;
    const btCollisionObject& m_self;
};

// The same buses built straight in Bullet: a compound of the chassis and body boxes around a low
// centre of mass, the same wheels, springs and tyres.
struct BareBus {
    // The order matters: members are destroyed from last to first, and each one here uses those
    // declared before it.
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<SelfSkippingRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
};

void BM_PhysicsStepBareBullet(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Road road;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, PhysicsWorld::kGravity, 0));

    // Bullet's mesh array reads 32-bit ints and packed floats in place, without copying, so
    // triangles and points have to live as long as the road shape.
    std::vector<int> triangles(road.indices.begin(), road.indices.end());
    std::vector<float> points;
    for (const Vec3& v : road.vertices) points.insert(points.end(), {v.x, v.y, v.z});
    btTriangleIndexVertexArray mesh(static_cast<int>(triangles.size() / 3), triangles.data(), 3 * sizeof(int),
                                    static_cast<int>(road.vertices.size()), points.data(), 3 * sizeof(float));
    btBvhTriangleMeshShape roadShape(&mesh, true);
    // A mass of 0 makes the road a static body.
    btRigidBody roadBody(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &roadShape));
    world.addRigidBody(&roadBody);

    const VehicleSpec spec = benchBus();
    const Vec3 com{0.0f, spec.centerOfMassHeight, spec.centerOfMassZ};
    const float chassisTop = spec.groundClearance + spec.chassisHeight;
    const float upper = spec.height - chassisTop;
    // Bullet boxes take half extents, hence the 0.5.
    btBoxShape chassisBox(btVector3(spec.width, spec.chassisHeight, spec.length) * 0.5f);
    btBoxShape bodyBox(btVector3(spec.width, upper, spec.length) * 0.5f);

    const float n = 4.0f, g = 9.81f;
    // Bullet multiplies the spring force by the chassis mass, so the mass drops out: at rest, n
    // wheels x stiffness x sag = g. A sag of 0.1 m, for example, would need 9.81 / (4 x 0.1) =
    // 24.5.
    const float stiffness = g / (n * WheelSet::kStaticSag);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = stiffness;
    // 2 x ratio x sqrt(stiffness / n) is the damping for a given share of critical when each wheel
    // carries 1/n of the mass: 0.4 of critical in compression, 0.6 in rebound. With a stiffness of
    // 24.5 that is about 1.98 and 2.97.
    tuning.m_suspensionCompression = 2.0f * 0.4f * std::sqrt(stiffness / n);
    tuning.m_suspensionDamping = 2.0f * 0.6f * std::sqrt(stiffness / n);
    tuning.m_frictionSlip = 1.2f;
    tuning.m_maxSuspensionForce = spec.mass * g * 3.0f;
    tuning.m_maxSuspensionTravelCm = spec.suspensionTravel * 100.0f;

    std::vector<BareBus> buses(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        BareBus& b = buses[static_cast<size_t>(i)];
        b.shape = std::make_unique<btCompoundShape>(true, 0);
        // A Bullet body has its centre of mass at the origin of its shape, so both boxes are
        // shifted down by com; placing the body at startOf(i) + com below cancels the shift.
        b.shape->addChildShape(btTransform(btQuaternion::getIdentity(),
                                           btVector3(0, spec.groundClearance + spec.chassisHeight * 0.5f, 0) - toBt(com)),
                               &chassisBox);
        b.shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, chassisTop + upper * 0.5f, 0) - toBt(com)),
                               &bodyBox);
        btVector3 inertia;
        b.shape->calculateLocalInertia(spec.mass, inertia);
        b.body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(spec.mass, nullptr, b.shape.get(), inertia));
        b.body->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(startOf(i) + com)));
        // A body that fell asleep would drop out of the simulation and make the steps look
        // cheaper.
        b.body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(b.body.get());
        b.raycaster = std::make_unique<SelfSkippingRaycaster>(world, *b.body);
        b.vehicle = std::make_unique<btRaycastVehicle>(tuning, b.body.get(), b.raycaster.get());
        // The axes by index: x is right, y is up, z is forward.
        b.vehicle->setCoordinateSystem(0, 1, 2);
        // Front axle first, so wheels 0 and 1 are the front pair and 2 and 3 the rear; step()
        // below picks the steered and driven wheels by these numbers.
        for (float z : {spec.frontAxleZ, spec.frontAxleZ - spec.wheelbase}) {
            for (float x : {-0.5f * spec.track, 0.5f * spec.track}) {
                // Puts the wheel on the road once the spring has sagged. With radius 0.5, sag 0.1
                // and length 0.4 the hard point is at 0.8; the spring settles at 0.3, which leaves
                // the wheel centre at 0.5, one radius up.
                const Vec3 hardPoint = Vec3(x, spec.wheelRadius - WheelSet::kStaticSag + spec.suspensionLength, z) - com;
                btWheelInfo& w = b.vehicle->addWheel(toBt(hardPoint), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                     spec.suspensionLength, spec.wheelRadius, tuning, z > 0.0f);
                // Scales the height at which the tyres' side forces act on the body; a low value
                // keeps the bus from tipping in its turn.
                w.m_rollInfluence = 0.1f;
            }
        }
        world.addVehicle(b.vehicle.get());
    }
    // Drive and steer like the engine's buses: rear-wheel drive up to the same speed, the same lock.
    const float lock = radians(kSteer * hh::lerp(spec.maxSteerAngle, spec.highSpeedSteerAngle, kSpeedKmh / 80.0f));
    // First-gear torque at the wheels divided by the wheel radius gives the force, and the last 2
    // shares it between the two rear wheels.
    const float drive = spec.drivetrain.maxTorque * spec.drivetrain.gearRatios[0] * spec.drivetrain.finalDrive / spec.wheelRadius / 2.0f;
    auto step = [&] {
        for (BareBus& b : buses) {
            // A plain on-off limiter: full force below 30 km/h, none from there on.
            const bool slow = std::abs(b.vehicle->getCurrentSpeedKmHour()) < kSpeedKmh;
            for (int w = 0; w < 4; ++w) {
                b.vehicle->applyEngineForce(w >= 2 && slow ? drive : 0.0f, w);
                b.vehicle->setSteeringValue(w < 2 ? lock : 0.0f, w);
            }
        }
        // With 0 substeps Bullet advances by exactly the time given, once per call, which matches
        // the engine's one step per frame.
        world.stepSimulation(kStep, 0);
    };
    for (int i = 0; i < kWarmUpSteps; ++i) step();
    for (auto _ : state) step();
    state.SetItemsProcessed(state.iterations() * count);
    // The world holds raw pointers, and the buses, declared after it, are destroyed before it, so
    // they must be taken out first.
    for (BareBus& b : buses) {
        world.removeVehicle(b.vehicle.get());
        world.removeRigidBody(b.body.get());
    }
    world.removeRigidBody(&roadBody);
}

} // namespace

// 30 buses fill startOf()'s grid as 6 columns by 5 rows, with x from -375 to 375 and z from -300
// to 300, inside the road's 600 m half-width.
BENCHMARK(BM_PhysicsStepBareBullet)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepEngine)->Arg(30)->Unit(benchmark::kMicrosecond);

// The engine may add a quarter to Bullet's own time: 125 us against 100 us still passes.
HH_BENCH_RATIO(BM_PhysicsStepEngine/30, BM_PhysicsStepBareBullet/30, 1.25);
HH_BENCH_MAIN();
