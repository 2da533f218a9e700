// The vehicle and camera visuals as a player sees them: the contact shadow, see-through scenery, the
// mirrored camera and the material swaps.
#include "fixtures/vehicle_fixture.h"

#include "platform/cameras/camera_system.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_builder.h"
#include "vehicle/vehicle_visuals.h"

namespace hh::test {
namespace {

// Checks visual components by their visible result: a renderer's visibility or material, a
// camera's lens and direction, or whether a virtual camera has noise. Most tests build a small
// scene in the loadScene callback, keep raw pointers to its components and run one frame before
// checking. Trigger handlers and request methods are then called directly, so no physics contact
// has to be staged.
class VehicleVisualsTest : public VehicleTest {
protected:
    // Added in the constructor, so the camera system is present before a test body builds its
    // scene.
    VehicleVisualsTest() { engine->addSystem<CameraSystem>(*engine); }
};

TEST_F(VehicleVisualsTest, TheContactShadowShowsOnlyWhileARightHandWheelIsOnTheGround) {
    struct Case {
        const char* name;
        float startHeight;
        double seconds;
        bool shown;
    };
    // The times go with the heights: one second lets the bus settle on its wheels, while 0.3
    // seconds under normal gravity is a drop of under half a metre, so from 30 it is still well
    // clear of the ground.
    for (const Case c : {Case{"standing on the ground", 0.0f, 1.0, true}, Case{"falling from a height", 30.0f, 0.3, false}}) {
        SCOPED_TRACE(c.name);
        Scene& s = groundScene();
        VehicleController& v = spawn(s, busSpec(), {0.0f, c.startHeight, 0.0f});
        SceneObject& shadow = s.createObject("ContactShadow", &v.sceneObject());
        auto& r = shadow.addComponent<MeshRenderer>();
        r.shape = MeshShape::Plane;
        r.visible = !c.shown; // the component, not the start value, decides
        auto& ao = v.sceneObject().addComponent<AOShadowCar>();
        ao.car = &v;
        ao.shadowRend = &r;
        runSeconds(c.seconds);
        EXPECT_EQ(r.visible, c.shown);
    }
}

// A wall that can turn see-through and a chase camera with a trigger volume. The pointers refer to
// objects the scene holds, so they are good only while that scene is loaded.
struct OccludeScene {
    Material* own = nullptr;
    Material* seeThrough = nullptr;
    MeshRenderer* wall = nullptr;
    OccludeWhenPointed* occluder = nullptr;
    CameraOcclude* volume = nullptr;
    Collider* wallCollider = nullptr;
    VehicleCamera* chase = nullptr;

    void build(Scene& s, bool cameraOccludes) {
        Assets& a = s.engine().assets();
        // The occluder is never handed this material, yet the tests expect it on the wall, so the
        // name has to match what the component looks up.
        seeThrough = &a.get<Material>("Transparent");
        own = &a.get<Material>("Brick");
        SceneObject& w = s.createObject("Wall");
        wall = &w.addComponent<MeshRenderer>();
        wall->sharedMaterial = own;
        wallCollider = &w.addComponent<BoxCollider>(Vec3(4.0f, 3.0f, 0.3f));
        occluder = &w.addComponent<OccludeWhenPointed>();
        SceneObject& cam = s.createObject("ChaseCamera");
        chase = &cam.addComponent<VehicleCamera>();
        // Set before the first frame runs, because the test with occlusion on expects the volume's
        // collider to be off after one frame.
        chase->useOcclusion = cameraOccludes;
        auto& trigger = cam.addComponent<BoxCollider>(Vec3(1.0f));
        trigger.isTrigger = true;
        volume = &cam.addComponent<CameraOcclude>();
    }
};

TEST_F(VehicleVisualsTest, SceneryBetweenTheCameraAndTheVehicleTurnsSeeThroughAndBack) {
    OccludeScene o;
    loadScene(0, [&](Scene& s) { o.build(s, false); });
    runFrames(1);
    // Called by hand with the wall's collider, standing in for the physics overlap.
    o.volume->onTriggerEnter(*o.wallCollider);
    EXPECT_EQ(o.wall->sharedMaterial.get(), o.seeThrough);
    EXPECT_TRUE(o.occluder->m_Switched);
    o.volume->onTriggerExit(*o.wallCollider);
    EXPECT_EQ(o.wall->sharedMaterial.get(), o.own);
    EXPECT_FALSE(o.occluder->m_Switched);

    // Switched to something else meanwhile: left alone on entry, but returned on leaving.
    Material& other = engine->assets().get<Material>("Painted");
    o.wall->sharedMaterial = &other;
    o.volume->onTriggerEnter(*o.wallCollider);
    EXPECT_EQ(o.wall->sharedMaterial.get(), &other);
    // The flag stays false on this entry, yet the exit below still puts the brick back. Restoring
    // therefore must not depend on the flag.
    EXPECT_FALSE(o.occluder->m_Switched);
    o.volume->onTriggerExit(*o.wallCollider);
    EXPECT_EQ(o.wall->sharedMaterial.get(), o.own);
}

TEST_F(VehicleVisualsTest, WithTheCamerasOwnOcclusionOnSceneryNeverTurnsSeeThrough) {
    OccludeScene o;
    loadScene(0, [&](Scene& s) { o.build(s, true); });
    runFrames(1);
    EXPECT_FALSE(o.volume->sceneObject().getComponent<Collider>()->enabled()) << "the volume is switched off";
    // A disabled collider would report no overlap, but the handler is called directly here, so it
    // must leave the wall alone by itself.
    o.volume->onTriggerEnter(*o.wallCollider);
    EXPECT_EQ(o.wall->sharedMaterial.get(), o.own);
}

TEST_F(VehicleVisualsTest, AMirrorCameraTakesTheLensAndTurnOfTheOneItCopies) {
    Camera *from = nullptr, *to = nullptr;
    loadScene(0, [&](Scene& s) {
        SceneObject& a = s.createObject("Main");
        from = &a.addComponent<Camera>();
        from->fieldOfView = 42.0f;
        from->nearClip = 0.5f;
        from->farClip = 300.0f;
        // Only the source is turned; the mirror is left at its default rotation, so matching
        // directions at the end can only come from the copying.
        a.transform().setEulerAngles({10.0f, 70.0f, 0.0f});
        SceneObject& b = s.createObject("Mirror");
        to = &b.addComponent<Camera>();
        auto& copy = b.addComponent<CameraPropCopy>();
        copy.toCopy = from;
        copy.thisCam = to;
    });
    runFrames(1);
    EXPECT_EQ(to->fieldOfView, 42.0f);
    EXPECT_EQ(to->nearClip, 0.5f);
    EXPECT_EQ(to->farClip, 300.0f);
    // A dot product of 1 means the two forward directions coincide. Roll about that axis would not
    // show up here.
    EXPECT_NEAR(glm::dot(to->transform().forward(), from->transform().forward()), 1.0f, 1e-5f);
}

// Four parts cover the cases: a copy of the loaded paint, a copy of something already named as a
// copy, a copy with no loaded counterpart, and a part that uses the shared paint directly.
TEST_F(VehicleVisualsTest, CopiedMaterialsGoBackToTheSharedOnesTheyWereCopiedFrom) {
    MeshRenderer *once = nullptr, *twice = nullptr, *unknown = nullptr, *plain = nullptr;
    Material* paint = nullptr;
    loadScene(0, [&](Scene& s) {
        paint = &engine->assets().get<Material>("BusPaint");
        SceneObject& model = s.createObject("Model");
        const auto part = [&](const char* name) -> MeshRenderer& {
            return s.createObject(name, &model).addComponent<MeshRenderer>();
        };
        once = &part("Once");
        once->setOwnMaterial(*paint);
        twice = &part("Twice");
        Material copy;
        // The suffix is there before setOwnMaterial takes the material, and the part must still
        // find its way back to the loaded BusPaint.
        copy.name = "BusPaint (Instance)";
        twice->setOwnMaterial(copy);
        unknown = &part("Unknown");
        Material stray;
        stray.name = "NotLoaded";
        unknown->setOwnMaterial(stray);
        plain = &part("Plain");
        plain->sharedMaterial = paint;
        // Added to the parent once all the parts exist, so it has to reach the renderers of its
        // children.
        model.addComponent<RevertOriginalMaterials>();
    });
    runFrames(1);
    for (MeshRenderer* r : {once, twice}) {
        EXPECT_FALSE(r->hasOwnMaterial());
        // Compares addresses: the renderer must use the loaded material itself, and an identical
        // copy would fail.
        EXPECT_EQ(r->material(), paint);
    }
    EXPECT_TRUE(unknown->hasOwnMaterial()) << "no loaded material to go back to: the copy stays";
    EXPECT_EQ(plain->material(), paint);
}

TEST_F(VehicleVisualsTest, ASurfaceTakesItsNewMaterialAndTheShakeStartsOnRequest) {
    MeshRenderer* road = nullptr;
    SurfaceMatChange* change = nullptr;
    CameraNoiseEnabler* shake = nullptr;
    VirtualCamera* vcam = nullptr;
    Material* wet = nullptr;
    loadScene(0, [&](Scene& s) {
        wet = &engine->assets().get<Material>("WetRoad");
        SceneObject& r = s.createObject("Road");
        road = &r.addComponent<MeshRenderer>();
        // The road starts with its own material, so the change has to win over that and not merely
        // set the shared one.
        road->setOwnMaterial(engine->assets().get<Material>("DryRoad"));
        change = &r.addComponent<SurfaceMatChange>();
        change->material = wet;
        change->mesh = road;
        SceneObject& c = s.createObject("VCam");
        vcam = &c.addComponent<VirtualCamera>();
        shake = &c.addComponent<CameraNoiseEnabler>();
        shake->settings.frequency = 3.0f;
    });
    EXPECT_NE(road->material(), wet);
    // No frame is run between the calls and the checks, so both the material change and the noise
    // must take effect within the call.
    change->ChangeMaterialOfSurface();
    EXPECT_EQ(road->material(), wet);
    // Having the enabler and its settings on the camera is not enough; noise appears only after
    // StartNoise.
    EXPECT_FALSE(vcam->hasNoise());
    shake->StartNoise();
    EXPECT_TRUE(vcam->hasNoise());
}

} // namespace
} // namespace hh::test
