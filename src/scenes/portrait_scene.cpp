/*
 * Builds the whole portrait parking scene: three dressed areas, one course per level, the touch
 * controls, the panels and the garage's vehicles. buildPortraitScene creates the levels manager
 * first, since pads, buttons and vehicle health all point to it, and then fills its lists of
 * areas, levels, start positions and vehicles. Buttons reach the manager through a checked
 * reference, while the steering buttons and the pedal work on a shared input panel. The hearts are
 * made before the vehicles because every vehicle's health controller is given the same set.
 */
#include "scenes/portrait_scene.h"

#include "events/event_trigg_button.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/game_clips.h"
#include "platform/cameras/camera.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/light.h"
#include "platform/tween/tween_animation.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "portrait/pm_destination_controller.h"
#include "portrait/pm_obstacle_controller.h"
#include "portrait/portrait_areas.h"
#include "portrait/portrait_follow_camera.h"
#include "portrait/portrait_mode_health_controller.h"
#include "portrait/portrait_parking_levels_manager.h"
#include "portrait/portrait_parking_sounds_manager.h"
#include "progress/settings_button_ppf.h"
#include "scenes/portrait_content.h"
#include "scenes/props.h"
#include "scenes/scene_kit.h"
#include "scenes/ui_kit.h"
#include "vehicle/steering_controller.h"

#include <string>

namespace hh {

std::string parkingVehicleTemplate(const VehicleEntry& v);

namespace {

// 2 * 150 + 60 = 360 m, which leaves 30 m of ground beyond the course limit on each side.
constexpr float kGroundSide = 2.0f * kPortraitCourseLimit + 60.0f;

// `at` is the middle of the box's underside: a kiosk 3 m high placed at y = 0 gets its centre at
// 1.5. Without `solid` the box is scenery that vehicles do not collide with.
void box(Scene& s, SceneObject& parent, const std::string& name, const Vec3& size, const Vec3& at, float yaw, Material& m,
         bool solid = false) {
    ShapeSpec b;
    b.size = size;
    b.position = at + Vec3(0.0f, size.y * 0.5f, 0.0f);
    b.yaw = yaw;
    b.solid = solid ? Solid::Static : Solid::None;
    shapeObject(s, name, &parent, b, m);
}

void ground(Scene& s, SceneObject& area, Material& m) {
    ShapeSpec g;
    g.size = {kGroundSide, 1.0f, kGroundSide};
    // Half the slab's thickness down, so its top lies at y = 0, the height the props and courses
    // are placed from.
    g.position = {0.0f, -0.5f, 0.0f};
    g.solid = Solid::Static;
    g.castShadows = false;
    shapeObject(s, "Ground", &area, g, m);
}

/// Area 0: an asphalt car park with painted bays and lamp posts.
void carPark(Scene& s, SceneObject& area) {
    Engine& e = s.engine();
    ground(s, area, material(e, "PortraitAsphalt", {0.22f, 0.23f, 0.25f}));
    Material& paint = material(e, "PortraitBayPaint", {0.92f, 0.92f, 0.88f});
    Material& post = material(e, "PortraitLampPost", {0.35f, 0.36f, 0.4f});
    // Two rows of painted bays, left and right of the courses.
    for (const float side : {-40.0f, 40.0f}) {
        for (int i = -8; i <= 8; ++i) {
            ShapeSpec line;
            line.size = {5.0f, 0.02f, 0.15f};
            // The thin line floats 1 cm clear of the ground, so that the two surfaces do not
            // flicker against each other.
            line.position = {side, 0.02f, static_cast<float>(i) * 3.0f + 30.0f};
            line.castShadows = false;
            shapeObject(s, "BayLine", &area, line, paint);
        }
    }
    // Seven posts on each side, from z = -75 to z = 75.
    for (int i = -3; i <= 3; ++i) {
        box(s, area, "LampPost", {0.3f, 7.0f, 0.3f}, {-45.0f, 0.0f, static_cast<float>(i) * 25.0f}, 0.0f, post);
        box(s, area, "LampPost", {0.3f, 7.0f, 0.3f}, {45.0f, 0.0f, static_cast<float>(i) * 25.0f}, 0.0f, post);
    }
    box(s, area, "Kiosk", {6.0f, 3.0f, 4.0f}, {-55.0f, 0.0f, 0.0f}, 0.0f, material(e, "PortraitKiosk", {0.75f, 0.3f, 0.2f}));
}

/// Area 1: a dock of concrete slabs by the water, with stacked containers and bollards.
void dock(Scene& s, SceneObject& area) {
    Engine& e = s.engine();
    ground(s, area, material(e, "PortraitConcrete", {0.58f, 0.57f, 0.54f}));
    ShapeSpec sea;
    sea.shape = MeshShape::Plane;
    sea.size = {60.0f, 0.0f, kGroundSide};
    // The water covers x from 45 to 105, just above the ground slab that runs on beneath it; the
    // quay edge below marks its near side at x = 45.
    sea.position = {75.0f, 0.03f, 0.0f};
    sea.castShadows = false;
    shapeObject(s, "Sea", &area, sea, material(e, "PortraitSea", {0.12f, 0.35f, 0.55f}));
    const Vec3 colours[] = {{0.8f, 0.25f, 0.15f}, {0.15f, 0.4f, 0.7f}, {0.2f, 0.6f, 0.3f}, {0.9f, 0.7f, 0.15f}};
    for (int i = 0; i < 8; ++i) {
        // The number in the name and the index of the colour go together, here and for the upper
        // container, so one material name stands for one colour.
        Material& m = material(e, "PortraitContainer" + std::to_string(i % 4), colours[i % 4]);
        // The first four stacks form one column and the last four another 8 m behind it, both
        // using the same z places: -60, -25, 10 and 45.
        const float x = i < 4 ? -50.0f : -58.0f;
        const float z = -60.0f + static_cast<float>(i % 4) * 35.0f;
        box(s, area, "Container", {2.5f, 2.6f, 12.0f}, {x, 0.0f, z}, 0.0f, m);
        // The lower container is 2.6 m high, so this one rests on it. It takes the next colour,
        // with the last wrapping round to the first, so a stack has two colours.
        box(s, area, "Container", {2.5f, 2.6f, 12.0f}, {x, 2.6f, z}, 0.0f,
            material(e, "PortraitContainer" + std::to_string((i + 1) % 4), colours[(i + 1) % 4]));
    }
    ShapeSpec edge;
    edge.size = {0.6f, 0.3f, kGroundSide};
    edge.position = {45.0f, 0.15f, 0.0f};
    shapeObject(s, "QuayEdge", &area, edge, material(e, "PortraitQuayEdge", {0.9f, 0.75f, 0.1f}));
}

/// Area 2: a construction site of packed earth, with a tower crane, sand heaps and site fencing.
void constructionSite(Scene& s, SceneObject& area) {
    Engine& e = s.engine();
    ground(s, area, material(e, "PortraitEarth", {0.52f, 0.4f, 0.27f}));
    Material& yellow = material(e, "PortraitCraneYellow", {0.95f, 0.75f, 0.1f});
    box(s, area, "CraneMast", {1.6f, 30.0f, 1.6f}, {-40.0f, 0.0f, 30.0f}, 0.0f, yellow);
    // Starts at the top of the 30 m mast and spans z from 20 to 60: 10 m behind the mast and 30 m
    // in front of it.
    box(s, area, "CraneJib", {1.0f, 1.0f, 40.0f}, {-40.0f, 30.0f, 40.0f}, 0.0f, yellow);
    ShapeSpec heap;
    heap.shape = MeshShape::Cone;
    heap.size = {10.0f, 4.0f, 10.0f};
    // The cone is placed by its centre, so half its height of 4 m puts the base on the ground. The
    // second heap reuses the spec with only the position changed.
    heap.position = {45.0f, 2.0f, -20.0f};
    shapeObject(s, "SandHeap", &area, heap, material(e, "PortraitSand", {0.85f, 0.72f, 0.45f}));
    heap.position = {50.0f, 2.0f, 25.0f};
    shapeObject(s, "SandHeap", &area, heap, material(e, "PortraitSand", {0.85f, 0.72f, 0.45f}));
    box(s, area, "SiteHut", {6.0f, 2.8f, 3.0f}, {-50.0f, 0.0f, -40.0f}, 0.0f, material(e, "PortraitHut", {0.9f, 0.9f, 0.92f}));
}

// Gathers one level under a root of its own, which the caller hands to the manager. The pad keeps
// pointers to the manager and the haptics, so both must exist before a course is built.
SceneObject& buildCourse(Scene& s, SceneObject& parent, const PortraitLevelEntry& level, int index,
                         PortraitParkingLevelsManager& manager, DeviceVibrationController& haptics) {
    Engine& e = s.engine();
    SceneObject& root = s.createObject("Level_" + std::to_string(index), &parent);
    Material& hit = material(e, "PortraitHitObstacle", {0.9f, 0.1f, 0.1f}, {0.4f, 0.02f, 0.02f});
    Material& wall = material(e, "PortraitWall", {0.72f, 0.7f, 0.66f});
    for (size_t i = 0; i < level.obstacles.size(); ++i) {
        const LevelObject& o = level.obstacles[i];
        SceneObject* obstacle = nullptr;
        // Walls are cut to the size of their stretch and so are built here; the other kinds have
        // fixed shapes and come from templates.
        if (o.kind == LevelObject::Kind::Wall) {
            ShapeSpec w;
            w.size = o.size;
            w.position = o.position + Vec3(0.0f, o.size.y * 0.5f, 0.0f);
            w.yaw = o.yaw;
            w.solid = Solid::Static;
            obstacle = &shapeObject(s, "Wall" + std::to_string(i), &root, w, wall);
        } else {
            obstacle = e.templates().instantiate(propTemplate(o.kind), o.position, eulerToQuat({0.0f, o.yaw, 0.0f}), &root);
        }
        // An obstacle whose template gives nothing is left out, and the rest of the course is
        // still built.
        if (!obstacle) continue;
        // Each object gets its own controller, so every stretch of a bent wall counts as a
        // separate obstacle.
        auto& c = obstacle->addComponent<PMObstacleController>();
        c.hitObject = "Props/HitMarker";
        c.hitMat = &hit;
    }
    // The pad: a glowing square the vehicle drives onto.
    SceneObject& pad = marker(s, "Destination", &root, level.destination.position, level.destination.yaw);
    ShapeSpec face;
    face.shape = MeshShape::Plane;
    face.size = {4.0f, 0.0f, 5.0f};
    face.position = {0.0f, 0.04f, 0.0f};
    face.castShadows = false;
    shapeObject(s, "Pad", &pad, face, material(e, "PortraitPad", {0.2f, 0.85f, 0.35f}, {0.1f, 0.5f, 0.2f}));
    // Smaller than the painted pad, half a metre in at the sides and one metre at the ends, so
    // touching the pad's rim is not enough. The centre at 1 m stands the 2 m box on the ground,
    // and as a trigger it does not block the vehicle.
    pad.addComponent<BoxCollider>(Vec3(3.0f, 2.0f, 3.0f), Vec3(0.0f, 1.0f, 0.0f)).isTrigger = true;
    auto& dest = pad.addComponent<PMDestinationController>();
    dest.manager = &manager;
    dest.hapticFeedback = &haptics;
    SceneObject& sparks = marker(s, "Celebration", &pad, {0.0f, 0.0f, 0.0f});
    Material& spark = material(e, "PortraitSpark", {1.0f, 0.85f, 0.3f}, {1.0f, 0.85f, 0.3f});
    for (int i = 0; i < 6; ++i) {
        ShapeSpec b;
        b.shape = MeshShape::Sphere;
        b.size = Vec3(0.4f);
        // Two rows of three by integer division: i = 0 to 2 gives y = 3 and z = -1, i = 3 to 5
        // gives y = 4 and z = 1, with x at -1.5, 0 and 1.5.
        b.position = {static_cast<float>(i % 3 - 1) * 1.5f, 3.0f + static_cast<float>(i / 3), static_cast<float>(i / 3) * 2.0f - 1.0f};
        b.castShadows = false;
        shapeObject(s, "Spark", &sparks, b, spark);
    }
    // Hidden from the start and handed to the destination controller as its celebration effect.
    sparks.setActive(false);
    dest.celebrationEffects.emplace_back(sparks);
    return root;
}

/// A panel over the whole screen with a title and a column of buttons.
SceneObject& endPanel(Scene& s, SceneObject& canvas, const std::string& name, const std::string& title,
                      const std::vector<std::pair<std::string, std::function<void()>>>& buttons) {
    Image& p = uiFullPanel(s, canvas, name, {0.05f, 0.07f, 0.1f, 0.82f});
    uiLabel(s, p.sceneObject(), "Title", title, 96, {ui::kTop, ui::kTop, {0, -420}, {1000, 140}});
    // Buttons go down in steps of 200 from here, so four of them sit at 200, 0, -200 and -400.
    float y = 200.0f;
    for (const auto& [label, click] : buttons) {
        // The label doubles as the object's name, which is how the pause panel's Resume button is
        // found later; changing its text breaks that lookup.
        uiButton(s, p.sceneObject(), label, label, {ui::kCenter, ui::kCenter, {0, y}, {640, 150}}, click);
        y -= 200.0f;
    }
    p.sceneObject().setActive(false);
    return p.sceneObject();
}

} // namespace

void buildPortraitScene(Scene& s, const GameContent& content) {
    Engine& e = s.engine();
    SceneObject& managerObj = s.createObject("PortraitParkingLevelsManager");
    auto& manager = managerObj.addComponent<PortraitParkingLevelsManager>();
    auto& haptics = managerObj.addComponent<DeviceVibrationController>();
    Ref<PortraitParkingLevelsManager> m(manager);

    SceneObject& soundsObj = s.createObject("PortraitParkingSoundsManager");
    auto& player = soundsObj.addComponent<AudioSource>();
    player.playOnAwake = false;
    // Lets the sounds play on when the game's time is slowed or stopped.
    player.ignoreTimeScale = true;
    auto& sounds = soundsObj.addComponent<PortraitParkingSoundsManager>();
    sounds.soundsPlayer = &player;
    sounds.hurtSound = gameClip(e.assets(), GameClips::kBrakeHiss);
    sounds.victorySound = gameClip(e.assets(), GameClips::kWinJingle);

    SceneObject& sun = s.createObject("Sun");
    sun.transform().setEulerAngles({55.0f, 30.0f, 0.0f});
    auto& light = sun.addComponent<Light>();
    light.type = LightType::Directional;
    light.intensity = 1.1f;
    light.castShadows = true;

    // The three areas.
    void (*const dressings[kPortraitAreaCount])(Scene&, SceneObject&) = {carPark, dock, constructionSite};
    // In the same order as the functions above: a position in either list is the area's index, and
    // manager.areas is filled in that order too.
    const char* names[kPortraitAreaCount] = {"CarPark", "Dock", "ConstructionSite"};
    for (int a = 0; a < kPortraitAreaCount; ++a) {
        SceneObject& area = s.createObject(names[a]);
        dressings[a](s, area);
        manager.areas.emplace_back(area);
    }
    // One course per level.
    SceneObject& levels = s.createObject("Levels");
    for (size_t i = 0; i < content.portraitLevels.size(); ++i) {
        const PortraitLevelEntry& l = content.portraitLevels[i];
        // Levels and start positions are added once each per pass, so the same index in both lists
        // belongs to the same course.
        manager.levels.emplace_back(buildCourse(s, levels, l, static_cast<int>(i), manager, haptics));
        // Hung beside the course rather than under its root, so switching the course off does not
        // switch off its start.
        SceneObject& start = marker(s, "Start_" + std::to_string(i), &levels, l.start.position, l.start.yaw);
        manager.levelStartPositions.emplace_back(start.transform());
    }

    // Heads-up display for a thumb: hearts and pause at the top, steering bottom left, the pedal area
    // bottom right.
    SceneObject& canvas = uiCanvas(s, "PortraitCanvas", 10);
    // The canvas is laid out for an upright screen; the offsets and sizes below are chosen for
    // 1080 by 1920.
    if (auto* c = canvas.getComponent<Canvas>()) c->referenceResolution = {1080.0f, 1920.0f};
    std::vector<Ref<SceneObject>> hearts;
    for (int i = 0; i < 3; ++i) {
        // Lefts at 40, 170 and 300 with a width of 110 leave gaps of 20.
        Image& heart = uiPanel(s, canvas, "Heart" + std::to_string(i),
                               {ui::kTopLeft, ui::kTopLeft, {40.0f + static_cast<float>(i) * 130.0f, -40.0f}, {110, 110}},
                               {0.9f, 0.15f, 0.2f, 1.0f}, "heart");
        auto& fade = heart.sceneObject().addComponent<TweenAnimation>();
        fade.animationType = TweenAnimationType::Scale;
        fade.endValue = Vec3(0.35f);
        fade.duration = 0.4f;
        // The heart keeps its full size until something starts the shrink to 0.35. With realTime
        // set, the shrink does not depend on the game's clock running.
        fade.autoPlay = false;
        fade.realTime = true;
        hearts.emplace_back(heart.sceneObject());
    }
    Button& pause = uiButton(s, canvas, "PauseButton", "", {ui::kTopRight, ui::kTopRight, {-40, -40}, {140, 140}},
                             [m] {
                                 if (PortraitParkingLevelsManager* p = m.get()) p->PauseGame();
                             },
                             "pause", ui::kRoundButton);
    // The same action is also bound to the Resume button, so one key both opens and closes the
    // pause panel.
    pause.sceneObject().addComponent<KeyBinding>("pause", std::vector<std::string>{}, false);
    manager.pauseButton = &pause.sceneObject();

    SceneObject& controlsObj = s.createObject("Controls");
    auto& panel = controlsObj.addComponent<VehicleInputPanel>();
    panel.portraitMode = true;
    Ref<VehicleInputPanel> pads(panel);
    // Builds either steering button; the member pointer picks which flag of the input panel it
    // holds. The handlers copy pads and held because they outlive this function.
    const auto steer = [&](const char* name, const char* sprite, float x, bool VehicleInputPanel::*held) {
        EventTriggButton& b = uiHoldButton(s, canvas, name, "", {ui::kBottomLeft, ui::kBottomLeft, {x, 60}, {240, 240}}, sprite,
                                           ui::kRoundButton);
        b.mOnDown.add([pads, held] {
            if (VehicleInputPanel* p = pads.get()) p->*held = true;
        });
        // Without this the flag would stay set and the vehicle would go on steering after the
        // thumb is lifted.
        b.mOnUp.add([pads, held] {
            if (VehicleInputPanel* p = pads.get()) p->*held = false;
        });
    };
    // Offsets of 40 and 310 with a width of 240 leave a gap of 30 between the two buttons.
    steer("SteerLeft", "steer_left", 40.0f, &VehicleInputPanel::steerLeftHeld);
    steer("SteerRight", "steer_right", 310.0f, &VehicleInputPanel::steerRightHeld);
    // The pedal area: hold to drive, lift to brake.
    SceneObject& pedalObj = s.createObject("PedalArea", &canvas);
    pedalObj.addComponent<RectTransform>().place(ui::kBottomRight, ui::kBottomRight, {-40, 60}, {400, 520});
    auto& pedalBg = pedalObj.addComponent<Image>();
    pedalBg.color = {0.15f, 0.55f, 0.25f, 0.7f};
    pedalBg.sprite = "button";
    // The icon and the label below take no touches, so a press on either reaches the pedal area
    // itself.
    uiPanel(s, pedalObj, "Icon", {ui::kCenter, ui::kCenter, {0, 40}, {220, 220}}, ui::kLightText, "pedal").raycastTarget = false;
    uiLabel(s, pedalObj, "Label", "HOLD TO DRIVE", 40, {ui::kBottom, ui::kBottom, {0, 40}, {380, 70}}).raycastTarget = false;
    auto& pedal = pedalObj.addComponent<SteeringController>();
    // The pedal shares the input panel with the steering buttons, so everything held on screen
    // ends up in one place.
    pedal.panel = pads;
    pedal.hapticFeedback = &haptics;
    pedalObj.addComponent<KeyBinding>("gas", std::vector<std::string>{}, true);

    // Turns a manager method into a plain click handler. The reference is looked up at each click,
    // so a click does nothing once the manager is gone.
    const auto call = [m](void (PortraitParkingLevelsManager::*fn)()) {
        return [m, fn] {
            if (PortraitParkingLevelsManager* p = m.get()) (p->*fn)();
        };
    };
    manager.pausePanel = &endPanel(s, canvas, "PausePanel", "Paused",
                                   {{"Resume", call(&PortraitParkingLevelsManager::ResumeGame)},
                                    {"Restart", call(&PortraitParkingLevelsManager::RestartGame)},
                                    {"Menu", call(&PortraitParkingLevelsManager::GoToMainMenu)},
                                    {"Vibrations", call(&PortraitParkingLevelsManager::ToggleVibrations)}});
    // The pause key closes the dialogue it opened.
    if (Transform* resume = manager.pausePanel->transform().find("Resume"))
        resume->sceneObject().addComponent<KeyBinding>("pause", std::vector<std::string>{}, false);
    // Placed by hand beside the fourth button, Vibrations: y = -400 is that button's row, and x =
    // 380 is just past its right edge at 320. Adding or reordering buttons above it means moving
    // this too.
    Image& vib = uiPanel(s, *manager.pausePanel, "VibrationsOn", {ui::kCenter, ui::kCenter, {380, -400}, {90, 90}},
                         {0.3f, 0.9f, 0.4f, 1.0f}, "tick");
    manager.vibrationsOnImage = &vib.sceneObject();
    // The three panels start hidden, as endPanel switches them off, and the manager is given a
    // pointer to each.
    manager.successPanel = &endPanel(s, canvas, "SuccessPanel", "Parked!",
                                     {{"Next", call(&PortraitParkingLevelsManager::ContinueGame)},
                                      {"Menu", call(&PortraitParkingLevelsManager::GoToMainMenu)}});
    manager.failPanel = &endPanel(s, canvas, "FailPanel", "Out of hearts",
                                  {{"Retry", call(&PortraitParkingLevelsManager::RestartGame)},
                                   {"Menu", call(&PortraitParkingLevelsManager::GoToMainMenu)}});
    // Fully opaque, unlike the end panels at 0.82, so nothing of the scene shows through while it
    // is up.
    Image& loading = uiFullPanel(s, canvas, "LoadingScreen", {0.05f, 0.06f, 0.08f, 1.0f});
    uiLabel(s, loading.sceneObject(), "Text", "Loading...", 80, {ui::kCenter, ui::kCenter, {0, 0}, {800, 120}});
    loading.sceneObject().setActive(false);
    manager.loadingScreen = &loading.sceneObject();

    // The garage's vehicles, in its order; the manager keeps the chosen one.
    for (const VehicleEntry& v : content.vehicles) {
        // Every vehicle is created at the origin for now; the start markers given to the manager
        // hold the real places.
        SceneObject* vehicle = e.templates().instantiate(parkingVehicleTemplate(v), Vec3(0.0f), kIdentityRotation);
        // A vehicle without a template is skipped, and those after it move up one place in
        // manager.vehicles.
        if (!vehicle) continue;
        auto& health = vehicle->addComponent<PortraitModeHealthController>();
        // Each controller gets the same three heart objects, so the display is shared whichever
        // vehicle is chosen.
        health.hearts = hearts;
        health.manager = &manager;
        health.hapticFeedback = &haptics;
        manager.vehicles.emplace_back(*vehicle);
    }

    SceneObject& camObj = s.createObject("MainCamera");
    auto& cam = camObj.addComponent<Camera>();
    // The ground's diagonal is about 509 m, so the far side stays in view even from a corner.
    cam.farClip = 600.0f;
    cam.fieldOfView = 60.0f;
    camObj.addComponent<AudioListener>();
    camObj.addComponent<PortraitFollowCamera>();
}

} // namespace hh
