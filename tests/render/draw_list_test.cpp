// What the renderer decides to draw, worked out without a GPU: which cameras and in what order, what
// each camera sees (culled, hidden behind buildings, sorted), the sun and the lamps, and the tiles
// of a long road.
#include "fixtures/engine_fixture.h"
#include "fixtures/render_scene.h"

#include "platform/render/draw_list.h"
#include "platform/render/shape_meshes.h"

#include <algorithm>
#include <map>

namespace hh::test {
namespace {

// Works through the renderer's decisions on plain data, with no GPU. FrameScene::gather collects
// the cameras, lights and render items from the engine, and cameraPasses turns the cameras into
// ordered passes with matrices and pixel rectangles. A pass gives the frustum and eye with which
// items are culled, sorted and grouped into DrawBatches. Detail has to be chosen after gathering
// and before collecting, while hidden instances are dropped from batches already collected. The
// tests build small scenes at known positions and recognise the results by those positions.
class DrawListTest : public EngineTest {
protected:
    // The position has to be set before lookAt, since the direction to the target depends on it.
    // The returned camera belongs to the scene.
    Camera& addCamera(Scene& s, const std::string& name, const Vec3& at, const Vec3& lookAt) {
        SceneObject& o = s.createObject(name);
        o.transform().setPosition(at);
        o.transform().lookAt(lookAt);
        return o.addComponent<Camera>();
    }
    // Materials are looked up by name, so repeated calls give the same one and its shapes can
    // share a batch.
    Material& paint() { return engine->assets().get<Material>("DrawListTest/Paint"); }
    /// The centres of the instances this camera sees, in drawing order, with nothing hidden.
    std::vector<Vec3> seen(const Camera& cam, bool transparent = false) {
        FrameScene scene;
        scene.gather(*engine);
        const CameraPass pass = cameraPasses({&cam}, 1280, 720).front();
        // Projection times view takes world positions to clip space, so the planes come out in
        // world space like the items' bounds.
        const Frustum f = Frustum::fromMatrix(pass.projection * pass.view);
        DrawBatches out;
        if (transparent) collectTransparent(scene.items, f, pass.eye, out);
        else collectOpaque(scene.items, f, pass.eye, out);
        std::vector<Vec3> centres;
        // The fourth column of the model matrix is its translation, which is the shape's centre.
        for (const DrawInstance& d : out.instances) centres.push_back(Vec3(d.model[3]));
        return centres;
    }
};

// Among full-screen cameras the one with the greatest depth wins, and those below it are left out
// altogether.
TEST_F(DrawListTest, TheTopFullScreenCameraIsDrawnFirstAndSmallViewsGoOnTop) {
    Camera *low = nullptr, *high = nullptr, *corner = nullptr, *off = nullptr;
    loadScene(0, [&](Scene& s) {
        low = &addCamera(s, "Low", {0, 2, 0}, {0, 2, 10});
        high = &addCamera(s, "Chase", {0, 5, -8}, {0, 1, 0});
        high->depth = 2.0f;
        corner = &addCamera(s, "TopDown", {0, 30, 0}, {0, 0, 0.01f});
        corner->depth = -5.0f; // small views go on top whatever their depth
        corner->viewport = Vec4(0.7f, 0.7f, 0.25f, 0.25f);
        off = &addCamera(s, "Off", {0, 1, 0}, {1, 1, 0});
        // The greatest depth of them all, but switched off, so it must not take the place of the
        // chase camera.
        off->depth = 9.0f;
        off->setEnabled(false);
    });
    FrameScene scene;
    scene.gather(*engine);
    const auto passes = cameraPasses(scene.cameras, 1280, 720);
    ASSERT_EQ(passes.size(), 2u) << "the full-screen camera below the top one would be painted over";
    EXPECT_EQ(passes[0].camera, high);
    EXPECT_EQ(passes[0].pixels, glm::ivec4(0, 0, 1280, 720));
    EXPECT_EQ(passes[1].camera, corner);
    // The viewport is in fractions of the screen: 0.7 of 1280 and 720 gives the corner 896, 504,
    // and 0.25 gives the size 320 by 180.
    EXPECT_EQ(passes[1].pixels, glm::ivec4(896, 504, 320, 180));
    // In a perspective projection these two scale factors have the ratio of width to height, here
    // 320 / 180.
    EXPECT_NEAR(passes[1].projection[1][1] / passes[1].projection[0][0], 320.0f / 180.0f, 1e-4f)
        << "a small view keeps its own shape";
    (void)low;
}

TEST_F(DrawListTest, AViewCutForABannerIsTheMainViewAndIsDrawnOnce) {
    Camera* chase = nullptr;
    loadScene(0, [&](Scene& s) {
        chase = &addCamera(s, "Chase", {0, 5, -8}, {0, 1, 0});
        chase->viewport = Vec4(0.0f, 0.0f, 1.0f, 0.93f); // a banner's strip along the top
    });
    Ref<const Camera> heldCamera;
    CameraPass held;
    // The second frame matters: by then a view may be held from the first, and it must not be
    // added under the cut one.
    for (int frame = 0; frame < 2; ++frame) {
        FrameScene scene;
        scene.gather(*engine);
        auto passes = cameraPasses(scene.cameras, 1280, 720);
        holdFullView(passes, heldCamera, held, 1280, 720);
        ASSERT_EQ(passes.size(), 1u) << "no held copy of the scene under it";
        EXPECT_TRUE(passes[0].main);
        // 0.93 of 720 rows is 669.6, rounded to 670.
        EXPECT_EQ(passes[0].pixels, glm::ivec4(0, 0, 1280, 670));
    }
}

TEST_F(DrawListTest, WithTheFullScreenCameraOffItsLastViewStaysUnderTheSmallViews) {
    Camera *chase = nullptr, *corner = nullptr;
    loadScene(0, [&](Scene& s) {
        chase = &addCamera(s, "Chase", {0, 5, -8}, {0, 1, 0});
        corner = &addCamera(s, "TopDown", {0, 30, 0}, {0, 0, 0.01f});
        corner->viewport = Vec4(0.7f, 0.7f, 0.25f, 0.25f);
    });
    // These two carry the last full view from one frame to the next, so they have to outlive the
    // lambda that draws a frame.
    Ref<const Camera> heldCamera;
    CameraPass held;
    // One frame in the order the code needs: gather, make the passes, then let holdFullView either
    // remember the full view or put the remembered one back in front.
    const auto frame = [&](int width, int height) {
        FrameScene scene;
        scene.gather(*engine);
        auto passes = cameraPasses(scene.cameras, width, height);
        holdFullView(passes, heldCamera, held, width, height);
        std::vector<const Camera*> drawn;
        for (const CameraPass& p : passes) drawn.push_back(p.camera);
        return std::pair(drawn, passes);
    };
    const auto [playing, playingPasses] = frame(1280, 720);
    EXPECT_EQ(playing, (std::vector<const Camera*>{chase, corner}));
    // A dialogue switches the chase camera off; the chase camera then moves on without being drawn.
    chase->setEnabled(false);
    // Far from where it last drew, so the eye checked below shows whether the held pass or the
    // camera's present position was used.
    chase->transform().setPosition({50, 5, 50});
    struct Case {
        const char* name;
        bool cornerOn;
        std::vector<const Camera*> drawn;
    };
    // The held view comes first, under the small one, and is still drawn when no camera is on at
    // all.
    for (const Case& c : {Case{"with the small view still on", true, {chase, corner}}, Case{"with nothing on", false, {chase}}}) {
        SCOPED_TRACE(c.name);
        corner->setEnabled(c.cornerOn);
        const auto [drawn, passes] = frame(1280, 720);
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(passes.front().pixels, glm::ivec4(0, 0, 1280, 720));
        EXPECT_EQ(passes.front().eye, playingPasses.front().eye) << "from where the camera last drew";
        EXPECT_EQ(passes.front().view, playingPasses.front().view);
    }
    // The held pass was made for 1280 by 720. With both cameras off and another size asked for, no
    // pass is left.
    EXPECT_TRUE(frame(1024, 768).first.empty()) << "a view of another screen size is not stretched over this one";
    corner->setEnabled(true);
    chase->setEnabled(true);
    // Both cameras draw once more, so a full view is held at the moment its camera is destroyed.
    frame(1280, 720);
    engine->destroyImmediate(chase->sceneObject());
    EXPECT_EQ(frame(1280, 720).first, (std::vector<const Camera*>{corner})) << "nothing held of a camera that is gone";
}

TEST_F(DrawListTest, OnlyWhatIsInViewIsDrawnNearestFirstAndSeeThroughThingsFarthestFirst) {
    Camera* cam = nullptr;
    loadScene(0, [&](Scene& s) {
        cam = &addCamera(s, "Camera", {0, 2, 0}, {0, 2, 10});
        cam->farClip = 200.0f;
        // Created in the order 30, 10, 20, so the sorted result cannot come from the order of
        // creation.
        for (float z : {30.0f, 10.0f, 20.0f, -10.0f /* behind */, 250.0f /* past the far clip */})
            addShape(s, "Box", MeshShape::Box, {0, 1, z}, {2, 2, 2}, paint());
        addShape(s, "Far left", MeshShape::Box, {-80, 1, 20}, {2, 2, 2}, paint()); // outside the field of view
        // Here the renderer's own switch is off while the object stays active; the next shape is
        // the opposite case, an inactive object.
        addShape(s, "Hidden", MeshShape::Box, {0, 1, 15}, {2, 2, 2}, paint()).getComponent<MeshRenderer>()->visible = false;
        SceneObject& off = addShape(s, "Inactive", MeshShape::Box, {0, 1, 16}, {2, 2, 2}, paint());
        off.setActive(false);
        Material& glass = engine->assets().get<Material>("DrawListTest/Glass");
        // See-through things go into a list of their own. They are blended over what is already
        // drawn, so the farthest has to come first: 40, 25, 12.
        glass.transparent = true;
        for (float z : {12.0f, 40.0f, 25.0f}) addShape(s, "Glass", MeshShape::Box, {1, 1, z}, {1, 1, 1}, glass);
    });
    const auto opaque = seen(*cam);
    // The three glass boxes are in view too, so a count of 3 also shows that they stay out of the
    // opaque list.
    ASSERT_EQ(opaque.size(), 3u);
    EXPECT_EQ(opaque[0].z, 10.0f);
    EXPECT_EQ(opaque[1].z, 20.0f);
    EXPECT_EQ(opaque[2].z, 30.0f);
    const auto glass = seen(*cam, true);
    ASSERT_EQ(glass.size(), 3u);
    EXPECT_EQ(glass[0].z, 40.0f);
    EXPECT_EQ(glass[1].z, 25.0f);
    EXPECT_EQ(glass[2].z, 12.0f);
}

TEST_F(DrawListTest, BuildingsBehindTheFrontRowAreNotDrawnButTallerOnesAreAndSoIsWhatIsBeside) {
    Camera* cam = nullptr;
    loadScene(0, [&](Scene& s) {
        cam = &addCamera(s, "Camera", {0, 2, 0}, {0, 2, 10});
        SceneObject& wall = addShape(s, "Wall", MeshShape::Box, {0, 2, 10}, {10, 4, 1}, paint());
        wall.transform().setEulerAngles({0, 10, 0}); // turned walls hide as well
        // The eye is 2 m up and the wall's top is 4 m up at 10 m, so the line of sight over it
        // climbs 2 m in 10. At 27 m, the front of this building, it is at 7.4 m and passes over
        // the 6 m roof. The tower is 40 m high and rises well above that line.
        addShape(s, "Behind", MeshShape::Box, {0, 3, 30}, {6, 6, 6}, paint());
        addShape(s, "Tower", MeshShape::Box, {3, 20, 30}, {6, 40, 6}, paint());
        addShape(s, "Beside", MeshShape::Box, {25, 3, 30}, {6, 6, 6}, paint());
        addShape(s, "InFront", MeshShape::Box, {0, 1, 5}, {1, 1, 1}, paint());
    });
    FrameScene scene;
    scene.gather(*engine);
    const CameraPass pass = cameraPasses({cam}, 1280, 720).front();
    DrawBatches batches;
    collectOpaque(scene.items, Frustum::fromMatrix(pass.projection * pass.view), pass.eye, batches);
    // All five pass the frustum test, so whatever goes missing later was dropped by the occlusion
    // test.
    ASSERT_EQ(batches.instances.size(), 5u);
    OcclusionBuffer occlusion;
    // The buffer has to be given the camera's matrices before instances are tested against it.
    occlusion.begin(pass.view, pass.projection, 1280, 720);
    EXPECT_EQ(dropOccluded(batches, occlusion, 64), 1);
    std::vector<float> xs;
    // The x position tells the shapes apart: wall, Behind and InFront stand at 0, the tower at 3
    // and Beside at 25. Three zeros becoming two means that Behind has gone.
    for (const DrawInstance& d : batches.instances) xs.push_back(d.model[3].x);
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 0.0f), 2) << "the wall and the box in front of it stay";
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 3.0f), 1) << "the tower shows over the wall";
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 25.0f), 1) << "what stands beside the wall shows";
}

// Directional lights feed the single sun and the others become lamps. The second directional light
// must neither change the sun nor be counted as a lamp, and a light that is switched off is left
// out.
TEST_F(DrawListTest, TheSunAndTheLampsComeFromTheScenesLights) {
    loadScene(0, [&](Scene& s) {
        SceneObject& sun = s.createObject("Sun");
        sun.transform().setEulerAngles({90, 0, 0}); // straight down
        auto& l = sun.addComponent<Light>();
        l.type = LightType::Directional;
        l.color = Vec3(1.0f, 0.5f, 0.25f);
        l.intensity = 2.0f;
        auto& second = s.createObject("Moon").addComponent<Light>();
        second.type = LightType::Directional;
        SceneObject& head = s.createObject("Headlamp");
        head.transform().setPosition({0, 1, 2});
        auto& spot = head.addComponent<Light>();
        spot.type = LightType::Spot;
        spot.spotAngle = 60.0f;
        spot.range = 25.0f;
        s.createObject("Street").addComponent<Light>().setEnabled(false);
    });
    FrameScene scene;
    scene.gather(*engine);
    EXPECT_NEAR(scene.sun.direction.y, -1.0f, 1e-5f);
    // Intensity is multiplied into the colour: (1, 0.5, 0.25) times 2.
    EXPECT_EQ(scene.sun.color, Vec3(2.0f, 1.0f, 0.5f));
    EXPECT_FALSE(scene.sun.castShadows) << "the light's own switch";
    ASSERT_EQ(scene.lamps.size(), 1u);
    // spotAngle is the full width of the cone, so 60 degrees gives an outer edge 30 degrees from
    // the axis. The inner edge has the larger cosine because its angle is smaller.
    EXPECT_NEAR(scene.lamps[0].cosOuter, std::cos(radians(30.0f)), 1e-5f);
    EXPECT_GT(scene.lamps[0].cosInner, scene.lamps[0].cosOuter);
    EXPECT_EQ(scene.lamps[0].range, 25.0f);

    engine->destroy(*engine->findObject("Sun"));
    engine->destroy(*engine->findObject("Moon"));
    // Destroyed objects go with the next frame, so it must run before the lights are gathered
    // again into the same FrameScene.
    runFrames(1);
    scene.gather(*engine);
    EXPECT_LT(scene.sun.direction.y, -0.5f) << "a scene without a sun still has daylight from above";
    EXPECT_TRUE(scene.sun.castShadows);
}

TEST_F(DrawListTest, TheLampsThatReachNearestTheEyeAreKept) {
    auto lamp = [](float z, float range) {
        Lamp l;
        l.position = Vec3(0, 5, z);
        l.range = range;
        return l;
    };
    // A street light 30 m off reaching 40 m beats a tail lamp 12 m off reaching 5 m.
    const auto kept = nearestLamps({lamp(12, 5), lamp(30, 40), lamp(100, 10), lamp(3, 4)}, Vec3(0, 5, 0), 2);
    // The two kept are those whose range reaches the eye: 3 m away with a range of 4, and 30 m
    // away with a range of 40. The lamp at 12 m stops 7 m short and the one at 100 m stops 90 m
    // short. The nearer one comes first in the result.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].position.z, 3.0f);
    EXPECT_EQ(kept[1].position.z, 30.0f);
}

// The rectangle holds x, y, width and height in pixels, so z times w is the area a lamp may light.
TEST_F(DrawListTest, ALampCoversOnlyThePartOfTheScreenItCanReach) {
    Camera* cam = nullptr;
    loadScene(0, [&](Scene& s) { cam = &addCamera(s, "Camera", {0, 2, 0}, {0, 2, 10}); });
    const CameraPass pass = cameraPasses({cam}, 1280, 720).front();
    const Mat4 vp = pass.projection * pass.view;
    Lamp far;
    far.position = Vec3(20, 2, 60);
    far.range = 3.0f;
    const glm::ivec4 r = lampScreenRect(far, vp, pass.pixels);
    EXPECT_GT(r.z, 0);
    // A fiftieth of the screen is 18432 pixels.
    EXPECT_LT(r.z * r.w, 1280 * 720 / 50) << "a small pool far away";
    EXPECT_GT(r.x, 640) << "to the right";

    Lamp around = far;
    // One metre in front of the eye with a range of 3 m, so the eye is inside the lamp's reach and
    // no smaller rectangle would do.
    around.position = Vec3(0, 2, 1);
    EXPECT_EQ(lampScreenRect(around, vp, pass.pixels), pass.pixels) << "a lamp that reaches the eye may light it all";
    Lamp behind = far;
    // 30 m behind the eye and reaching 3 m, so nothing in view can be lit and the area is 0.
    behind.position = Vec3(0, 2, -30);
    EXPECT_EQ(lampScreenRect(behind, vp, pass.pixels).z * lampScreenRect(behind, vp, pass.pixels).w, 0);
}

TEST_F(DrawListTest, ALongRoadIsDrawnInTilesWhoseStripesLineUp) {
    loadScene(0, [&](Scene& s) {
        Material& road = engine->assets().get<Material>("DrawListTest/Road");
        road.stripeSpacing = 3.5f;
        SceneObject& o = addShape(s, "Road", MeshShape::Plane, {0, 0, 0}, {7, 1, 100}, road);
        // The length is doubled by the transform and not by the shape, so the tiles have to be
        // measured in world metres.
        o.transform().setLocalScale({1, 1, 2}); // 200 m long in the world
        addShape(s, "Crate", MeshShape::Box, {0, 1, 0}, {1, 1, 1}, paint());
    });
    FrameScene scene;
    scene.gather(*engine);
    // 200 m of road cut into 40 m pieces gives five items; the crate stays whole.
    ASSERT_EQ(scene.items.size(), 6u) << "five tiles of 40 m and the crate";
    std::vector<std::pair<float, float>> spans; // along the road, in metres on its surface
    for (const RenderItem& item : scene.items) {
        if (item.shape != MeshShape::Plane) continue;
        // For a road tile x is the width, y the tile's length and w its centre along the road, so
        // it covers w - y/2 to w + y/2.
        const Vec4 s = item.instance.surface;
        EXPECT_EQ(s.x, 7.0f);
        EXPECT_NEAR(item.center.z, s.w, 1e-3f) << "the tile lies where its stripes say";
        spans.emplace_back(s.w - s.y * 0.5f, s.w + s.y * 0.5f);
    }
    // Sorted first, because the check does not rely on the order in which the tiles were made.
    std::sort(spans.begin(), spans.end());
    EXPECT_NEAR(spans.front().first, -100.0f, 1e-3f);
    EXPECT_NEAR(spans.back().second, 100.0f, 1e-3f);
    // Each tile starts where the one before it ends, so the road has neither gaps nor overlaps.
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_NEAR(spans[i].first, spans[i - 1].second, 1e-3f);
}

// A normal is usually scaled by the inverse of the size, which has no value for a height of 0.
// These shapes check that the normal columns stay usable there and still follow the rotation.
TEST_F(DrawListTest, NormalsStayUprightOnFlatShapesAndTurnWithTheShape) {
    struct Case {
        const char* name;
        Vec3 size;
        Vec3 rotation; // degrees
        Vec3 up;       // where the shape's top face should face
    };
    // The expected direction is the upright vector after the rotation: 30 degrees about x turns
    // (0, 1, 0) into (0, cos 30, sin 30), about (0, 0.866, 0.5), and 90 degrees about z turns it
    // into (-1, 0, 0).
    const Case cases[] = {
        {"water of height 0", {40, 0, 20}, {0, 0, 0}, {0, 1, 0}},
        {"a squashed box", {4, 0.01f, 4}, {0, 0, 0}, {0, 1, 0}},
        {"a flat box on its side", {4, 0, 4}, {0, 0, 90}, {-1, 0, 0}},
        {"a tilted slab", {10, 1, 2}, {30, 0, 0}, {0, 0.866f, 0.5f}},
    };
    for (const Case& c : cases) {
        loadScene(0, [&](Scene& s) {
            SceneObject& o = addShape(s, "Shape", MeshShape::Box, {0, 0, 0}, c.size, paint());
            o.transform().setRotation(eulerToQuat(c.rotation));
        });
        FrameScene scene;
        scene.gather(*engine);
        ASSERT_FALSE(scene.items.empty()) << c.name;
        const DrawInstance& d = scene.items.front().instance;
        // The three normal vectors are the columns of a 3 by 3 matrix; applied to (0, 1, 0) it
        // gives the normal of the shape's top face.
        const Vec3 n = glm::mat3(Vec3(d.normal0), Vec3(d.normal1), Vec3(d.normal2)) * Vec3(0, 1, 0);
        // Checked before normalizing, since a zero vector would become NaN there.
        ASSERT_GT(glm::length(n), 0.0f) << c.name;
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << c.name;
        const Vec3 u = glm::normalize(n);
        // Two unit vectors have a dot product of 1 when they point the same way, so the length of
        // the stored normal does not matter.
        EXPECT_NEAR(glm::dot(u, glm::normalize(c.up)), 1.0f, 1e-3f) << c.name << ": " << u.x << ", " << u.y << ", " << u.z;
    }
}

}  // namespace
}  // namespace hh::test

namespace hh::test {
namespace {

TEST_F(DrawListTest, EachSurfacePaintIsBatchedApartSoThatPlainSurfacesSkipTheWindowAndStripeWork) {
    // And in the order that hides the most before it is shaded: buildings, then what stands on the
    // ground, then the detailed ground, the grass under everything last.
    Camera* cam = nullptr;
    loadScene(0, [&](Scene& s) {
        cam = &addCamera(s, "Camera", {0, 2, 0}, {0, 2, 10});
        // Each material differs in the one setting that decides its kind of surface: stripes, a
        // window grid, or a ground texture.
        Material& road = engine->assets().get<Material>("DrawListTest/Road");
        road.stripeSpacing = 3.5f;
        Material& office = engine->assets().get<Material>("DrawListTest/Office");
        office.facade = Vec4(3.0f, 3.2f, 0.4f, 0.0f);
        Material& grass = engine->assets().get<Material>("DrawListTest/Grass");
        grass.detail = DetailTexture::Grass;
        Material& asphalt = engine->assets().get<Material>("DrawListTest/Asphalt");
        asphalt.detail = DetailTexture::Asphalt;
        // Shuffled in depth, so that only the paint can keep the kinds apart.
        addShape(s, "Verge", MeshShape::Box, {0, 0, 9}, {4, 0.2f, 4}, grass);
        addShape(s, "Lane", MeshShape::Box, {0, 0.1f, 9.5f}, {4, 0.2f, 4}, asphalt);
        addShape(s, "Near office", MeshShape::Box, {0, 1, 10}, {2, 2, 2}, office);
        addShape(s, "Road", MeshShape::Box, {0, 1, 12}, {2, 0.2f, 2}, road);
        addShape(s, "Bin", MeshShape::Box, {0, 1, 14}, {2, 2, 2}, paint());
        addShape(s, "Far office", MeshShape::Box, {0, 1, 16}, {2, 2, 2}, office);
    });
    FrameScene scene;
    scene.gather(*engine);
    const CameraPass pass = cameraPasses({cam}, 1280, 720).front();
    DrawBatches out;
    collectOpaque(scene.items, Frustum::fromMatrix(pass.projection * pass.view), pass.eye, out);
    // Six shapes make five batches, because the two offices share one although the road and the
    // bin stand between them in depth.
    ASSERT_EQ(out.batches.size(), 5u);
    EXPECT_EQ(out.batches.front().features, kFacadeSurface) << "the buildings first: what they hide is then not shaded";
    // The texture's kind is its enum value less one, shifted up beside the detail bit. The shift
    // binds tighter than the |, so the two parts do not mix.
    const auto textured = [](DetailTexture t) { return kDetailSurface | (static_cast<int>(t) - 1) << kDetailKindShift; };
    EXPECT_EQ(out.batches[3].features, textured(DetailTexture::Asphalt)) << "the ground after what stands on it";
    EXPECT_EQ(out.batches[4].features, textured(DetailTexture::Grass)) << "the grass last";
    std::map<int, int> countByPaint;
    // Added up by paint, because the order of the plain and the striped batch between the offices
    // and the ground is left open.
    for (const DrawBatch& b : out.batches) countByPaint[b.features] += b.count;
    EXPECT_EQ(countByPaint[kPlainSurface], 1);
    EXPECT_EQ(countByPaint[kStripedSurface], 1);
    EXPECT_EQ(countByPaint[kFacadeSurface], 2);
    // A batch is a run of count instances starting at first. It is drawn with one set of features,
    // so every instance in the run must have those same features.
    for (const DrawBatch& b : out.batches)
        for (int i = b.first; i < b.first + b.count; ++i)
            EXPECT_EQ(surfaceFeatures(out.instances[static_cast<std::size_t>(i)]), b.features);
}

} // namespace
} // namespace hh::test

namespace hh::test {
namespace {

// Three decisions are checked apart from one another: which mesh a shape gets, whether its windows
// are drawn, and whether it casts a shadow. They can differ, as with the tower in the fog, which
// is not drawn but still casts.
TEST_F(DrawListTest, WhatIsSmallOnScreenIsDrawnCoarserOrNotAtAllAndFarFacadesWithoutTheirWindows) {
    struct Case {
        const char* name;
        MeshShape shape;
        Vec3 at, size;
        const char* paint; // the material's name
        int detail;   // kNotDrawn: not drawn
        bool windows; // drawn with its window grid
        bool casts;   // in the shadow map
    };
    // Some rows differ in one thing on purpose. The bolt and the indicator lamp have the same size
    // and distance, but the lamp gives off light and is kept at the coarsest level. The two
    // offices are the same size, and the one at 800 m loses its windows while the one at 300 m
    // keeps them.
    const Case cases[] = {
        {"a wheel near by", MeshShape::Cylinder, {1, 0.5f, 6}, {0.4f, 1, 1}, "Paint", 0, false, true},
        {"a wheel across the street", MeshShape::Cylinder, {-1, 0.5f, 30}, {0.4f, 1, 1}, "Paint", 1, false, true},
        {"a wheel 80 m off", MeshShape::Cylinder, {1, 0.5f, 80}, {0.4f, 1, 1}, "Paint", kDetailLevels - 1, false, true},
        {"a lamp globe 80 m off", MeshShape::Sphere, {2, 5, 80}, {0.6f, 0.6f, 0.6f}, "Paint", kDetailLevels - 1, false, true},
        {"a crate 80 m off has one mesh", MeshShape::Box, {-2, 0.5f, 80}, {1, 1, 1}, "Paint", 0, false, true},
        {"a bolt 200 m off", MeshShape::Sphere, {0, 1, 200}, {0.1f, 0.1f, 0.1f}, "Paint", kNotDrawn, false, false},
        {"an indicator lamp 200 m off", MeshShape::Sphere, {1, 1, 200}, {0.1f, 0.1f, 0.1f}, "Lamp", kDetailLevels - 1, false, true},
        {"a sign 200 m off", MeshShape::Box, {3, 2, 200}, {2, 1, 0.1f}, "Paint", 0, false, true},
        {"an office down the street", MeshShape::Box, {-12, 10, 300}, {10, 20, 10}, "Office", 0, true, true},
        {"an office on the far side of town", MeshShape::Box, {-40, 10, 800}, {10, 20, 10}, "Office", 0, false, true},
        {"a tower in the full fog", MeshShape::Box, {600, 20, 900}, {10, 40, 10}, "Paint", kNotDrawn, false, true},
    };
    Camera* cam = nullptr;
    loadScene(0, [&](Scene& s) {
        cam = &addCamera(s, "Camera", {0, 2, 0}, {0, 2, 10});
        // Set through the same names that the table's paint column uses, so the shapes made below
        // pick these settings up.
        engine->assets().get<Material>("DrawListTest/Office").facade = Vec4(3.0f, 3.2f, 0.4f, 0.0f);
        engine->assets().get<Material>("DrawListTest/Lamp").emission = Vec3(1.0f, 0.6f, 0.0f);
        for (const Case& c : cases)
            addShape(s, c.name, c.shape, c.at, c.size, engine->assets().get<Material>(std::string("DrawListTest/") + c.paint));
    });
    FrameScene scene;
    scene.gather(*engine);
    const CameraPass pass = cameraPasses({cam}, 1280, 720).front();
    const Frustum view = Frustum::fromMatrix(pass.projection * pass.view);
    // With everything in view, a shape missing later was left out because of its detail and not by
    // culling.
    for (const RenderItem& item : scene.items) ASSERT_TRUE(view.intersects(item.center, item.extents)) << "every case is in view";
    // Writes the choice into the items, so it must run before both collections below, which read
    // it from there.
    chooseDetail(scene.items, pass);
    DrawBatches drawn, casters;
    collectOpaque(scene.items, view, pass.eye, drawn);
    Frustum everywhere;
    // A plane with no direction and an offset of 1 gives 1 for any point, so everything counts as
    // inside and no caster is culled.
    for (Vec4& p : everywhere.planes) p = Vec4(0, 0, 0, 1);
    collectCasters(scene.items, everywhere, casters);

    // Where each case's instance went: its batch's level of detail and paint.
    const auto find = [](const DrawBatches& batches, const Vec3& at) -> const DrawBatch* {
        // Looks for the instance whose centre is within a millimetre of the case's position. This
        // works because no two cases share a position; a new row needs one of its own.
        for (const DrawBatch& b : batches.batches)
            for (int i = b.first; i < b.first + b.count; ++i)
                if (glm::distance(Vec3(batches.instances[static_cast<std::size_t>(i)].model[3]), at) < 1e-3f) return &b;
        // Null means that the shape was not collected, which the checks below compare with
        // kNotDrawn and casts.
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawBatch* b = find(drawn, c.at);
        EXPECT_EQ(b != nullptr, c.detail != kNotDrawn);
        if (b) {
            EXPECT_EQ(b->detail, c.detail);
            EXPECT_EQ((b->features & kFacadeSurface) != 0, c.windows);
        }
        const DrawBatch* shadow = find(casters, c.at);
        EXPECT_EQ(shadow != nullptr, c.casts);
        // Compared when both exist, since the tower has a shadow and no drawn mesh while the bolt
        // has neither.
        if (shadow && b) {
            EXPECT_EQ(shadow->detail, b->detail) << "a shape and its shadow have one mesh";
        }
    }

    // Drawn the plain way (the benchmarks' baseline), every case is drawn whole, windows and all.
    drawEverything(scene.items);
    // The batches are refilled and not added to. A leftover entry, such as the wheel at level 1,
    // would be found first and fail the check for level 0.
    collectOpaque(scene.items, view, pass.eye, drawn);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", drawn the plain way");
        const DrawBatch* b = find(drawn, c.at);
        // The bolt and the tower, left out before, must be found now, so a missing batch ends the
        // test before it is used.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->detail, 0);
        // The office at 800 m has its windows back, and shapes in other paints still have none.
        EXPECT_EQ((b->features & kFacadeSurface) != 0, std::string(c.paint) == "Office");
    }
}

} // namespace
} // namespace hh::test
