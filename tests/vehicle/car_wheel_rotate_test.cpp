// A path-driven car's wheels and soft brake: the wheels turn with the distance covered (not with time),
// and an obstacle in any of the three forward rays takes speed off every frame until the way is clear.
#include "fixtures/physics_fixture.h"

#include "platform/paths/path_follower.h"
#include "platform/paths/spline_path.h"
#include "vehicle/car_wheel_rotate.h"

#include <string>

namespace hh::test {
namespace {

class CarWheelRotateTest : public PhysicsTest {
protected:
    struct Car {
        SceneObject* root = nullptr;
        PathFollower* follower = nullptr;
        CarWheelRotate* wheels = nullptr;
    };

    /// A car on a straight road north from the origin, with four wheels and, when asked, its own
    /// three ray points turned `spread` degrees apart.
    Car car(Scene& s, float speed, bool ownRayPoints, float spread = 40.0f) {
        auto& road = s.createObject("Road").addComponent<SplinePath>();
        road.setPoints({{0, 0, 0}, {0, 0, 500}});
        Car c;
        c.root = &s.createObject("Car");
        for (const char* w : {"Wheel_Front_L", "Wheel_Front_R", "Wheel_Rear_L", "Wheel_Rear_R"}) s.createObject(w, c.root);
        if (ownRayPoints) {
            const std::pair<const char*, float> rays[] = {{"RaycastPoint_Center", 0.0f}, {"RaycastPoint_Right", spread},
                                                          {"RaycastPoint_Left", -spread}};
            for (const auto& [name, yaw] : rays) {
                SceneObject& p = s.createObject(name, c.root);
                p.transform().setLocalPosition({0.0f, 0.5f, 2.0f});
                p.transform().setLocalRotation(eulerToQuat({0.0f, yaw, 0.0f}));
            }
        }
        c.follower = &c.root->addComponent<PathFollower>();
        c.follower->setSpline(&road);
        c.follower->setSpeed(speed);
        c.wheels = &c.root->addComponent<CarWheelRotate>();
        c.wheels->setUp();
        c.wheels->toDetect = engine->layers().mask({"Default"});
        return c;
    }

    static float wheelTurn(const Car& c) {
        return glm::degrees(glm::angle(c.root->findChild("Wheel_Rear_R")->transform().localRotation()));
    }
};

TEST_F(CarWheelRotateTest, SetUpBindsTheWheelsAndMakesTheRayPointsACarLacks) {
    Scene& s = emptyScene();
    const Car c = car(s, 5.0f, false);
    ASSERT_EQ(c.wheels->carWheels.size(), 4u);
    EXPECT_EQ(c.wheels->carWheels[0]->sceneObject().name, "Wheel_Front_L");
    EXPECT_EQ(c.wheels->carWheels[3]->sceneObject().name, "Wheel_Rear_R");
    ASSERT_EQ(c.wheels->rayPoints.size(), 3u);
    const float yaws[] = {0.0f, 5.0f, -5.0f};
    const char* names[] = {"RaycastPoint_Center", "RaycastPoint_Right", "RaycastPoint_Left"};
    for (size_t i = 0; i < 3; ++i) {
        const Transform& p = *c.wheels->rayPoints[i];
        EXPECT_EQ(p.sceneObject().name, names[i]);
        EXPECT_EQ(p.parent(), &c.root->transform());
        EXPECT_NEAR(p.position().y, c.root->transform().position().y + 0.5f, 1e-4f);
        const Vec3 expected = c.root->transform().rotation() * eulerToQuat({0.0f, yaws[i], 0.0f}) * kForward;
        EXPECT_NEAR(glm::dot(p.forward(), expected), 1.0f, 1e-5f) << names[i];
        EXPECT_GT(glm::length(p.forward() - c.root->transform().forward()) + (i == 0 ? 1.0f : 0.0f), 0.05f) << names[i];
    }
    EXPECT_EQ(c.wheels->follower.get(), c.follower);
}

TEST_F(CarWheelRotateTest, WheelsTurnByTheDistanceCoveredAndStayStillWhenTheCarDoes) {
    struct Case {
        const char* name;
        float speed;
        float degrees; // after one second: 120 degrees a metre
    };
    for (const Case c : {Case{"standing", 0.0f, 0.0f}, Case{"at 1 m/s", 1.0f, 120.0f}, Case{"at 0.5 m/s", 0.5f, 60.0f}}) {
        SCOPED_TRACE(c.name);
        Scene& s = emptyScene();
        const Car car1 = car(s, c.speed, false);
        runFrames(1); // starts the components where the car stands
        const float before = wheelTurn(car1);
        runFrames(60);
        EXPECT_NEAR(wheelTurn(car1) - before, c.degrees, 2.5f);
        EXPECT_FLOAT_EQ(car1.follower->speed(), c.speed); // nothing ahead: the speed is left alone
    }
}

TEST_F(CarWheelRotateTest, AnObstacleInAnyRayBrakesEveryFrameAndTheCarRegainsItsSpeedOnceClear) {
    struct Case {
        const char* ray;
        Vec3 obstacle;
    };
    // Ray points 2 m ahead at 0.5 m, fanned 40 degrees: a block straight ahead, or off to one side.
    const Vec3 right = Vec3(std::sin(glm::radians(40.0f)), 0.0f, std::cos(glm::radians(40.0f))) * 6.0f;
    for (const Case c : {Case{"centre", {0.0f, 0.5f, 8.0f}}, Case{"right", Vec3(right.x, 0.5f, 2.0f + right.z)},
                         Case{"left", Vec3(-right.x, 0.5f, 2.0f + right.z)}}) {
        SCOPED_TRACE(c.ray);
        Scene& s = emptyScene();
        const Car car1 = car(s, 3.0f, true);
        SceneObject& post = addBox(s, "Post", c.obstacle, Vec3(2.0f), 0.0f);
        runFrames(2); // the first physics step has seen it
        ASSERT_TRUE(car1.wheels->obstacleSeen());
        const float seen = car1.follower->speed();
        runFrames(30);
        EXPECT_NEAR(car1.follower->speed(), seen - 30 * 0.05f, 1e-4f);
        post.setActive(false);
        runFrames(2);
        ASSERT_FALSE(car1.wheels->obstacleSeen());
        const float clear = car1.follower->speed();
        runFrames(3);
        EXPECT_NEAR(car1.follower->speed(), clear + 3 * 0.2f, 1e-4f);
        runFrames(20);
        // Back up to where it started, overshooting by less than one step.
        EXPECT_GE(car1.follower->speed(), 3.0f);
        EXPECT_LT(car1.follower->speed(), 3.0f + 0.2f);
    }
}

TEST_F(CarWheelRotateTest, AnObstacleOnALayerTheRaysDoNotSeeDoesNotBrake) {
    Scene& s = emptyScene();
    const Car c = car(s, 3.0f, true);
    c.wheels->toDetect = engine->layers().mask({"Drivable"});
    addBox(s, "Post", {0.0f, 0.5f, 8.0f}, Vec3(0.6f, 2.0f, 0.6f), 0.0f);
    runFrames(20);
    EXPECT_FALSE(c.wheels->obstacleSeen());
    EXPECT_FLOAT_EQ(c.follower->speed(), 3.0f);
}

} // namespace
} // namespace hh::test
