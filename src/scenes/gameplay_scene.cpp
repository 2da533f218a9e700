#include "scenes/gameplay_scene.h"

#include "autoplay/road_graph.h"
#include "events/game_event_listener_mb.h"
#include "events/trigger_events.h"
#include "gameplay/arrow_look_at.h"
#include "gameplay/checkpoint.h"
#include "gameplay/destinations.h"
#include "gameplay/game_controller_script.h"
#include "gameplay/intro_cameras.h"
#include "gameplay/level.h"
#include "gameplay/level_instructions.h"
#include "gameplay/stop_player.h"
#include "gameplay/water_collision.h"
#include "missions/mission_progress.h"
#include "parking/parking_camera_system.h"
#include "parking/parking_destinations.h"
#include "parking/parking_level_manager.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/game_clips.h"
#include "platform/cameras/camera.h"
#include "platform/cameras/camera_brain.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/light.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"
#include "progress/optimizations_anr.h"
#include "scenes/ads_setup.h"
#include "scenes/gameplay_hud.h"
#include "scenes/mission_scene.h"
#include "scenes/mode_unlock_notice.h"
#include "scenes/props.h"
#include "scenes/scene_kit.h"
#include "scenes/time_of_day.h"
#include "scenes/traffic_scene.h"
#include "scenes/tutorial_overlay.h"
#include "scenes/world_builder.h"
#include "utilities/fixed_position.h"
#include "vehicle/chase_camera_settings.h"

namespace hh {

// The prefix keeps the driving and the parking variant of one vehicle apart under the same id:
// bus1 gives PlayerVehicles/bus1 here and ParkingVehicles/bus1 below. buildGameplayScene puts
// these names into the controller's two vehicle lists, so the templates have to be registered
// under exactly these strings.
std::string playerVehicleTemplate(const VehicleEntry& v) { return "PlayerVehicles/" + v.id; }
std::string parkingVehicleTemplate(const VehicleEntry& v) { return "ParkingVehicles/" + v.id; }

namespace {

/// Where a point lies on the road network: the road's centre there and its direction of travel.
struct RoadSpot {
    // Lies on the straight line between the edge's two nodes, or is the queried point itself when
    // no edge was found.
    Vec3 center;
    // In degrees, from the edge's node a to its node b. That is the order in which the edge is
    // stored, not necessarily the way a route runs along it.
    float yaw;
    float width;
};
// Takes the nearest edge and interpolates between its end nodes by the fraction t: nodes at z 0
// and z 100 with t 0.25 give a centre at z 25. When there is no nearest edge, the result is the
// point itself with yaw 0 and a width of 10, so a gate can still be built there.
RoadSpot roadSpotAt(const RoadGraph& roads, const Vec3& p) {
    const auto spot = roads.nearest(p);
    if (!spot) return {p, 0.0f, 10.0f};
    const RoadGraph::Edge& e = roads.edges()[static_cast<size_t>(spot->edge)];
    const Vec3 a = roads.nodes()[static_cast<size_t>(e.a)];
    const Vec3 b = roads.nodes()[static_cast<size_t>(e.b)];
    return {glm::mix(a, b, spot->t), yawOf(b - a), e.width};
}

/// A gate across the road: two glowing posts, a banner and the trigger volume between them.
SceneObject& checkpointGate(Scene& s, SceneObject& chain, int index, const RoadSpot& at, const Vec3& lanePoint) {
    Engine& e = s.engine();
    Material& post = material(e, "CheckpointPost", {0.2f, 0.85f, 0.35f}, {0.1f, 0.6f, 0.2f});
    Material& banner = material(e, "CheckpointBanner", {0.95f, 0.95f, 0.95f}, {0.3f, 0.3f, 0.3f});
    Material& curtain = material(e, "CheckpointCurtain", {0.3f, 1.0f, 0.45f}, {0.15f, 0.6f, 0.25f}, 0.18f);
    // The gate stands across the whole road, at the checkpoint's place along it.
    const Vec3 dir = eulerToQuat({0.0f, at.yaw, 0.0f}) * kForward;
    // Projects the lane point onto the road's direction, so the gate keeps the checkpoint's place
    // along the road but is centred across it. With dir along z and an offset of (3, 0, 2) from
    // the road centre, the dot product is 2 and the sideways 3 is dropped. Turning dir round gives
    // the same point, because its sign cancels; dir has to be of unit length.
    const Vec3 center = at.center + dir * glm::dot(lanePoint - at.center, dir);
    SceneObject& gate = marker(s, "Checkpoint_" + std::to_string(index), &chain, center, at.yaw);
    // The extra unit puts the posts half a unit outside each road edge: a road 10 wide gives a
    // span of 11 and posts at -5.5 and 5.5.
    const float span = at.width + 1.0f;
    // The box is 5 high and raised by half of that, so it stands on the ground. As a trigger it
    // reports a vehicle instead of stopping it.
    auto& volume = gate.addComponent<BoxCollider>(Vec3(span, 5.0f, 2.0f), Vec3(0.0f, 2.5f, 0.0f));
    volume.isTrigger = true;
    gate.addComponent<CheckpointObject>().useEvent = true;
    for (const float side : {-0.5f, 0.5f}) {
        ShapeSpec p;
        p.size = {0.4f, 5.0f, 0.4f};
        p.position = {side * span, 2.5f, 0.0f};
        shapeObject(s, "Post", &gate, p, post);
    }
    ShapeSpec top;
    top.size = {span, 0.8f, 0.3f};
    top.position = {0.0f, 5.0f, 0.0f};
    shapeObject(s, "Banner", &gate, top, banner);
    ShapeSpec sheet;
    // The sheet reaches from the ground up to 4.6, which is where the banner begins (5.0 less half
    // of its 0.8).
    sheet.size = {span, 4.6f, 0.05f};
    sheet.position = {0.0f, 2.3f, 0.0f};
    sheet.castShadows = false;
    shapeObject(s, "Curtain", &gate, sheet, curtain);
    return gate;
}

/// Painted outline of a bay of this size, centred on its object.
void bayOutline(Scene& s, SceneObject& bay, const Vec2& size, Material& paint) {
    // Stroke width of the paint. The strips are centred on the bay's edges, so half the stroke
    // lies outside: a bay 4.2 wide measures 4.4 over its lines.
    const float t = 0.2f;
    // Pairs of position and size, the two long sides first and then the two ends. The underside of
    // the strips is 0.03 above the bay's origin, which keeps them from sharing a surface with the
    // ground and flickering.
    const Vec3 parts[][2] = {{{-size.x * 0.5f, 0.04f, 0.0f}, {t, 0.02f, size.y}},
                             {{size.x * 0.5f, 0.04f, 0.0f}, {t, 0.02f, size.y}},
                             {{0.0f, 0.04f, size.y * 0.5f}, {size.x, 0.02f, t}},
                             {{0.0f, 0.04f, -size.y * 0.5f}, {size.x, 0.02f, t}}};
    for (const auto& p : parts) {
        ShapeSpec line;
        line.size = p[1];
        line.position = p[0];
        line.castShadows = false;
        shapeObject(s, "Line", &bay, line, paint);
    }
}

/// A few glowing sparks over a bay, shown when it is reached.
SceneObject& sparkle(Scene& s, SceneObject& parent, const Vec3& color) {
    Material& m = material(s.engine(), "Sparkle", color, color);
    SceneObject& fx = marker(s, "CompleteEffect", &parent, {0.0f, 0.0f, 0.0f});
    // Eight sparks, 45 degrees apart, lie on an ellipse that is longer along the bay than across
    // it, at heights cycling through 3.0, 3.6 and 4.2. For i = 1 the angle is 45 degrees and the
    // spark sits at about (1.77, 3.6, 3.54).
    for (int i = 0; i < 8; ++i) {
        const float a = radians(45.0f * static_cast<float>(i));
        ShapeSpec spark;
        spark.shape = MeshShape::Sphere;
        spark.size = Vec3(0.35f);
        spark.position = {std::sin(a) * 2.5f, 3.0f + 0.6f * static_cast<float>(i % 3), std::cos(a) * 5.0f};
        spark.castShadows = false;
        shapeObject(s, "Spark", &fx, spark, m);
    }
    fx.setActive(false);
    return fx;
}

// Plain pointers to components that live on scene objects; the struct owns nothing and just
// carries them from buildDestinations to the level builder and the camera list.
struct Destinations {
    NewCareerFinalDestination* career = nullptr;
    FinalDestination* parkingBar = nullptr;
    ParkingFinalDestination* hardBay = nullptr;
    ParkingPrecisionFinalDestination* precisionBay = nullptr;
};

// Builds one set of bays for the whole scene, not one for each level, so anything a level changes
// on them stays changed until another level sets it again. No position is given to the bays here.
// Everything passed in must already exist, because its address is stored in the destinations.
Destinations buildDestinations(Scene& s, LevelController& lc, LevelManager& lm, ParkingLevelManager& parking,
                               ModificationCameraPreview& showcase, ParkingCameraSystem& topView, StopPlayer& stop) {
    Engine& e = s.engine();
    Destinations d;
    Material& gold = material(e, "BayGold", {1.0f, 0.78f, 0.1f}, {0.7f, 0.5f, 0.05f});
    Material& white = material(e, "BayWhite", {0.96f, 0.96f, 0.96f}, {0.25f, 0.25f, 0.25f});

    // Career: a bus-stop bay that pulls the vehicle in.
    SceneObject& career = s.createObject("CareerDestination");
    // The trigger covers just the middle 4 of the bay's 15 units of length, so a vehicle touching
    // the outline has not arrived yet.
    career.addComponent<BoxCollider>(Vec3(3.0f, 3.0f, 4.0f), Vec3(0.0f, 1.5f, 0.0f)).isTrigger = true;
    auto& celebration = career.addComponent<AudioSource>();
    celebration.clip = gameClip(e.assets(), GameClips::kCelebration);
    celebration.playOnAwake = false;
    d.career = &career.addComponent<NewCareerFinalDestination>();
    // This field takes the LevelController, whereas the field of the same name on the other three
    // destinations takes the LevelManager.
    d.career->levelManager = &lc;
    d.career->particleEffect = &sparkle(s, career, {1.0f, 0.85f, 0.3f});
    bayOutline(s, career, {4.2f, 15.0f}, gold);
    ShapeSpec sign;
    sign.size = {0.15f, 3.2f, 0.15f};
    sign.position = {3.2f, 1.6f, 5.0f};
    SceneObject& pole = shapeObject(s, "StopSign", &career, sign, material(e, "SignPole", {0.3f, 0.3f, 0.32f}));
    ShapeSpec plate;
    plate.shape = MeshShape::Cylinder;
    // The disc's axis is its thin x side. The quarter turn below points that axis along the bay,
    // so the plate faces a vehicle driving in rather than one passing beside it.
    plate.size = {0.08f, 1.0f, 1.0f};
    plate.position = {0.0f, 1.6f, 0.0f};
    shapeObject(s, "Plate", &pole, plate, material(e, "StopSignPlate", {0.1f, 0.4f, 0.85f}, {0.05f, 0.2f, 0.45f}))
        .transform()
        .setLocalRotation(eulerToQuat({0.0f, 90.0f, 0.0f}));

    // The bay's final gate, revealed after the last checkpoint; with the parking bar and a close-up.
    SceneObject& finalBay = s.createObject("FinalBay", &career);
    // Same box as the career trigger around it. As a child of the career object, this bay moves
    // along wherever the career bay is placed.
    finalBay.addComponent<BoxCollider>(Vec3(3.0f, 3.0f, 4.0f), Vec3(0.0f, 1.5f, 0.0f)).isTrigger = true;
    d.parkingBar = &finalBay.addComponent<FinalDestination>();
    d.parkingBar->levelManager = &lm;
    d.parkingBar->fill_value = 1.0f;
    d.parkingBar->MidPoint = &marker(s, "MidPoint", &finalBay, {0.0f, 0.0f, 0.0f}).transform();
    SceneObject& closeUp = marker(s, "CloseUpCamera", &finalBay, {9.0f, 5.0f, -9.0f});
    auto& closeUpCam = closeUp.addComponent<VirtualCamera>();
    // Starts at priority 0, as the showcase lens does; FinalDestination holds this camera through
    // Cam.
    closeUpCam.priority = 0;
    closeUpCam.lookAt = &finalBay.transform();
    d.parkingBar->Cam = &closeUpCam;
    for (const float side : {-1.0f, 1.0f}) {
        ShapeSpec post;
        post.size = {0.3f, 4.5f, 0.3f};
        post.position = {side * 2.6f, 2.25f, 7.0f};
        shapeObject(s, "ArchPost", &finalBay, post, gold);
    }
    ShapeSpec arch;
    // The beam ends flush with the outer faces of the posts: 2.6 plus half of 0.3 is 2.75, half of
    // 5.5. Both stand outside the painted outline, so they do not narrow the bay.
    arch.size = {5.5f, 0.6f, 0.4f};
    arch.position = {0.0f, 4.5f, 7.0f};
    shapeObject(s, "Arch", &finalBay, arch, gold);
    lm.finalDestination = d.parkingBar;

    // Hard parking: drive all the way into the bay.
    SceneObject& hard = s.createObject("HardParkingBay");
    // The trigger sits at the far end, from 4.5 to 6.5 along the bay, just short of the stop line
    // at 7. A vehicle that is only halfway in does not reach it.
    auto& hardTrigger = hard.addComponent<BoxCollider>(Vec3(3.0f, 3.0f, 2.0f), Vec3(0.0f, 1.5f, 5.5f));
    hardTrigger.isTrigger = true;
    d.hardBay = &hard.addComponent<ParkingFinalDestination>();
    d.hardBay->levelManager = &lm;
    d.hardBay->parkingLevelManager = &parking;
    d.hardBay->cameraPreview = &showcase;
    d.hardBay->completeEffect = &sparkle(s, hard, {0.4f, 1.0f, 0.5f});
    auto& hardWin = hard.addComponent<AudioSource>();
    hardWin.clip = gameClip(e.assets(), GameClips::kParkingChime);
    hardWin.playOnAwake = false;
    d.hardBay->winSound = &hardWin;
    bayOutline(s, hard, {4.2f, 15.0f}, white);
    ShapeSpec stopLine;
    stopLine.size = {4.2f, 0.03f, 0.5f};
    stopLine.position = {0.0f, 0.05f, 7.0f};
    stopLine.castShadows = false;
    shapeObject(s, "StopLine", &hard, stopLine, gold);

    // Precision parking: cover every detector, stand still and line up.
    SceneObject& precise = s.createObject("PrecisionBay");
    // Nearly the size of the bay, 4 by 14 inside 4.2 by 15, since here the whole vehicle's stay
    // matters and not one point it reaches.
    precise.addComponent<BoxCollider>(Vec3(4.0f, 3.0f, 14.0f), Vec3(0.0f, 1.5f, 0.0f)).isTrigger = true;
    d.precisionBay = &precise.addComponent<ParkingPrecisionFinalDestination>();
    d.precisionBay->levelManager = &lm;
    d.precisionBay->parkingLevelManager = &parking;
    d.precisionBay->cameraPreview = &showcase;
    d.precisionBay->parkingCameraSystem = &topView;
    d.precisionBay->stopPlayer = &stop;
    // A starting value: the start handler added in buildLevel overwrites it with the opened
    // level's own setting.
    d.precisionBay->useSpeedCheck = true;
    d.precisionBay->completeEffect = &sparkle(s, precise, {0.4f, 0.8f, 1.0f});
    d.precisionBay->onDoneParking = &e.assets().get<GameEvent>("onDoneParking");
    bayOutline(s, precise, {4.2f, 15.0f}, white);
    Material& detectorMark = material(e, "DetectorMark", {0.2f, 0.9f, 1.0f}, {0.1f, 0.5f, 0.6f});
    // The corners of a rectangle 1.4 wide and 5.2 long around the bay's centre, small enough to
    // fit under a vehicle that is properly placed.
    const Vec3 detectorSpots[] = {{-0.7f, 0.0f, 2.6f}, {0.7f, 0.0f, 2.6f}, {-0.7f, 0.0f, -2.6f}, {0.7f, 0.0f, -2.6f}};
    for (size_t i = 0; i < std::size(detectorSpots); ++i) {
        SceneObject& det = marker(s, "Detector" + std::to_string(i), &precise, detectorSpots[i]);
        det.addComponent<BoxCollider>(Vec3(0.5f, 2.0f, 0.5f), Vec3(0.0f, 1.0f, 0.0f)).isTrigger = true;
        // Detectors and their painted marks are appended in the same pass, so index i in
        // allDetectors and index i in allDetectorsMeshes belong together. Keep the two lists in
        // step when adding a detector.
        d.precisionBay->allDetectors.emplace_back(&det.addComponent<OnPlayerTriggerEvent>());
        ShapeSpec mark;
        mark.size = {0.5f, 0.02f, 0.5f};
        mark.position = {0.0f, 0.05f, 0.0f};
        mark.castShadows = false;
        d.precisionBay->allDetectorsMeshes.emplace_back(
            shapeObject(s, "Mark", &det, mark, detectorMark).getComponent<MeshRenderer>());
    }

    // The controller receives all four ways to finish. The parking bar is also stored in the
    // LevelManager above, and both must refer to the same object.
    lc.NewLevelCompleteObject = d.career;
    lc.LevelCompleteObject = d.parkingBar;
    lc.LevelCompleteParking = d.hardBay;
    lc.LevelCompleteParkingPrecision = d.precisionBay;
    return d;
}

/// One level of the list: its points, checkpoint chain and objects, and what it sets up when opened.
Level& buildLevel(Scene& s, SceneObject& levels, const LevelEntry& entry, const std::string& name, const RoadGraph& roads,
                  LevelManager& lm, ArrowLookAt& arrow, const Destinations& dest) {
    Engine& e = s.engine();
    SceneObject& o = s.createObject(name, &levels);
    Level& level = o.addComponent<Level>();
    level.currentModeType = entry.mode;
    level.toLoadTraffic = entry.toLoadTraffic;
    level.toShowAds = entry.toShowAds;
    level.hitsAllowed = entry.hitsAllowed;
    // The flag is copied because the handler runs when the level starts, not now. The engine is
    // held by reference and so has to outlive the scene's levels.
    level.toDoOnStartLevel.add([&e, evening = entry.evening] { applyTimeOfDay(e, evening); });
    // The word none marks an entry without a mission. The same test further down decides whether
    // buildMission runs, so progress component and mission objects are made together or not at
    // all.
    if (entry.mission != "none") {
        auto& progress = o.addComponent<MissionProgress>();
        progress.kind = entry.mission;
    }
    SceneObject& start = marker(s, "Start", &o, entry.start.position, entry.start.yaw);
    start.addComponent<InstantiationPoint>();
    level.instantiationPoint = &start.transform();
    level.destinationPoint = &marker(s, "Destination", &o, entry.destination.position, entry.destination.yaw).transform();
    // Without an intro camera in the entry, startingCamera and its pose keep the defaults of
    // Level.
    if (entry.introCamera) {
        SceneObject& cam = marker(s, "StartCameraPose", &o, entry.introCamera->position, entry.introCamera->yaw);
        // The marker was given a yaw alone, so the rotation is set again to include the pitch.
        cam.transform().setLocalRotation(eulerToQuat({entry.introCamera->pitch, entry.introCamera->yaw, 0.0f}));
        level.startingCamera = true;
        level.startingCameraPosition = &cam.transform();
    }

    // Checkpoints.
    Ref<ArrowLookAt> arrowRef(arrow);
    // A level without checkpoints gets no chain at all; its checkpointManager is left alone, and
    // the start handler below then aims the arrow at the destination.
    if (!entry.checkpoints.empty()) {
        SceneObject& chainObj = s.createObject("Checkpoints", &o);
        Checkpoint& chain = chainObj.addComponent<Checkpoint>();
        // Despite the field's name, this is the LevelManager and not the LevelController.
        chain.levelController = &lm;
        chain.cpSound = gameClip(e.assets(), GameClips::kCheckpointChime);
        Ref<Checkpoint> chainRef(chain);
        for (size_t i = 0; i < entry.checkpoints.size(); ++i) {
            // The gate faces the way the route goes on from it (a road runs both ways): a vehicle put
            // back on it after a mishap points onwards, to the next checkpoint or the bay.
            RoadSpot at = roadSpotAt(roads, entry.checkpoints[i]);
            // The last gate has no successor and looks to the destination. With three checkpoints,
            // gate 0 faces 1, gate 1 faces 2 and gate 2 faces the bay.
            const Vec3& next = i + 1 < entry.checkpoints.size() ? entry.checkpoints[i + 1] : entry.destination.position;
            // Replaces the yaw taken from the edge, which could point against the route. It has to
            // happen before checkpointGate, which turns the gate by this value.
            at.yaw = yawOf(roads.directionToward(entry.checkpoints[i], next));
            SceneObject& gate = checkpointGate(s, chainObj, static_cast<int>(i), at, entry.checkpoints[i]);
            // The array keeps the order of the route, and the start handler relies on its first
            // element being the first gate.
            chain.CPArray.emplace_back(gate.transform());
            // The arrow turns to whatever the chain wants next.
            gate.getComponent<CheckpointObject>()->OnPlayerEnter.add([chainRef, arrowRef] {
                // The target is read when the event fires, not when the handler is made, so it
                // reflects how far the chain has got. If the chain has no target, the arrow keeps
                // its present one.
                if (chainRef && arrowRef && chainRef->targetCheckpoint) arrowRef->ChangeTarget(*chainRef->targetCheckpoint);
            });
        }
        level.checkpointManager = &chain;
    }

    // The level's own objects.
    SceneObject& elements = s.createObject("Elements", &o);
    // Props, walls and pools hang under this one object, so the level can reach them as a group.
    level.levelElements = &elements;
    for (size_t i = 0; i < entry.objects.size(); ++i) {
        const LevelObject& obj = entry.objects[i];
        const std::string tmpl = propTemplate(obj.kind);
        // A kind with a template name is instantiated and done with. An empty name leads on to the
        // shapes built by hand, walls and water; any other kind without a template creates
        // nothing.
        if (!tmpl.empty()) {
            SceneObject* prop = e.templates().instantiate(tmpl, obj.position, eulerToQuat({0.0f, obj.yaw, 0.0f}), &elements);
            (void)prop;
            continue;
        }
        if (obj.kind == LevelObject::Kind::Wall) {
            ShapeSpec wall;
            wall.size = obj.size;
            // The entry gives the point on the ground, while the shape is placed by its centre: a
            // wall 3 high at height 0 is centred at 1.5.
            wall.position = obj.position + Vec3(0.0f, obj.size.y * 0.5f, 0.0f);
            wall.yaw = obj.yaw;
            wall.solid = Solid::Static;
            shapeObject(s, "Wall" + std::to_string(i), &elements, wall, material(e, "Wall", {0.7f, 0.68f, 0.64f}));
        } else if (obj.kind == LevelObject::Kind::Water) {
            ShapeSpec pool;
            pool.shape = MeshShape::Plane;
            pool.size = {obj.size.x, 0.0f, obj.size.z};
            // Lifted slightly, because a plane at the same height as the ground would flicker
            // against it.
            pool.position = obj.position + Vec3(0.0f, 0.04f, 0.0f);
            pool.yaw = obj.yaw;
            pool.castShadows = false;
            SceneObject& w = shapeObject(s, "Water" + std::to_string(i), &elements, pool, material(e, "Water", {0.16f, 0.42f, 0.62f}));
            // Shallow pools still get a volume 1.5 high, so a depth of 0.2 cannot make the trigger
            // too thin to notice a vehicle. The centre stays at 0.75: a height of 1.5 begins at
            // the surface, and one of 4 reaches from 1.25 below it to 2.75 above.
            auto& vol = w.addComponent<BoxCollider>(Vec3(obj.size.x, std::max(obj.size.y, 1.5f), obj.size.z), Vec3(0.0f, 0.75f, 0.0f));
            vol.isTrigger = true;
            lm.waterCollisions.emplace_back(&w.addComponent<waterCollision>());
        }
    }

    if (entry.mission != "none") buildMission(s, entry, level, o);

    // Opening the level points the arrow and sets up its bay.
    Ref<Level> levelRef(level);
    // A full copy, since the handler runs long after this function has returned and must not
    // depend on the caller's entry.
    const LevelEntry settings = entry;
    Ref<ParkingPrecisionFinalDestination> precise(dest.precisionBay);
    level.toDoOnStartLevel.add([levelRef, arrowRef, precise, settings] {
        Level* l = levelRef.get();
        ArrowLookAt* a = arrowRef.get();
        if (!l || !a) return;
        // The first gate is the first target if there is one, otherwise the destination. Both Refs
        // have been tested by now, since an unusable level or arrow ends the handler early.
        if (l->checkpointManager && !l->checkpointManager->CPArray.empty() && l->checkpointManager->CPArray.front())
            a->ChangeTarget(*l->checkpointManager->CPArray.front());
        else if (l->destinationPoint)
            a->ChangeTarget(*l->destinationPoint);
        // The precision bay is shared by the levels, so the three rules are set at each start,
        // false ones included. Skipping the false ones would leave the previous level's rules in
        // force.
        if (ParkingPrecisionFinalDestination* bay = precise.get()) {
            bay->useAngleCheck = settings.angleCheck;
            bay->useReverseCheck = settings.reverseParking;
            bay->useSpeedCheck = settings.speedCheck;
        }
    });
    return level;
}

} // namespace

// Creates things in an order that lets each block take the addresses it needs from the blocks
// above. Fields whose object comes later are filled in further down: the parking manager, for
// instance, gets its canvas and labels after the interface has been built.
void buildGameplayScene(Scene& s, const GameContent& content) {
    Engine& e = s.engine();
    // Lives for the duration of this function, so it may be used while building the gates but must
    // not be captured by a handler.
    const RoadGraph roads(content.world);

    // The level controller is created first: it opens the level and sets the spawn point that the
    // gameplay controller, created next, takes as the first reset point.
    SceneObject& levelsObj = s.createObject("Levels");
    auto& lc = levelsObj.addComponent<LevelController>();

    SceneObject& world = buildTerrain(s, content);
    buildDaySun(s);

    // Controllers.
    SceneObject& controllerObj = s.createObject("GameController");
    auto& gc = controllerObj.addComponent<GameControllerScript>();
    auto& music = controllerObj.addComponent<AudioSource>();
    music.clip = gameClip(e.assets(), GameClips::kBackgroundMusic);
    music.loop = true;
    music.volume = 0.45f;
    music.playOnAwake = false;
    music.ignoreTimeScale = true; // the music goes on under the pause dialogue; the game's sounds hold
    gc.bgMusic = &music;
    gc.winningSound = gameClip(e.assets(), GameClips::kWinJingle);
    // Has a source of its own on a child object, so speech and music can play, stop and change
    // volume independently.
    auto& instructions = s.createObject("Instructions", &controllerObj).addComponent<AudioSource>();
    instructions.playOnAwake = false;
    gc.instructions = &instructions;
    // Both lists follow the order of content.vehicles, so one index picks the same vehicle for
    // driving and for parking.
    for (const VehicleEntry& v : content.vehicles) {
        gc.vehicleArrayRoot.push_back(playerVehicleTemplate(v));
        gc.vehicleArrayParking.push_back(parkingVehicleTemplate(v));
    }
    gc.onLevelClearEvent = &e.assets().get<GameEvent>("onLevelClearEvent");
    gc.onLevelFailEvent = &e.assets().get<GameEvent>("onLevelFailEvent");
    gc.engineStartedEvent = &e.assets().get<GameEvent>("engineStartedEvent");
    gc.onCarInstantiated = &e.assets().get<GameEventVSceneObject>("onCarInstantiated");

    SceneObject& managerObj = s.createObject("LevelManager");
    auto& lm = managerObj.addComponent<LevelManager>();
    lm.gameController = &gc;
    gc.levelManager = &lm;
    // Collects the water that came with the terrain. The levels do not exist yet, and buildLevel
    // registers their pools itself, so no pool enters the list twice.
    for (const auto& o : s.objects()) {
        if (o->compareTag("Water") && o->transform().isChildOf(world.transform()))
            lm.waterCollisions.emplace_back(&o->addComponent<waterCollision>());
    }
    auto& stop = s.createObject("StopPlayer").addComponent<StopPlayer>();
    gc.stopPlayer = &stop;

    // Cameras: the chase camera (with the brain that shows virtual cameras when one is live).
    SceneObject& camObj = s.createObject("MainCamera");
    auto& mainCam = camObj.addComponent<Camera>();
    mainCam.farClip = 1500.0f;
    camObj.addComponent<CameraBrain>().blendTime = 0.6f;
    camObj.addComponent<AudioListener>();
    auto& chase = camObj.addComponent<VehicleCamera>();
    gc.cameraObj = &camObj;
    gc.mainCamera = &mainCam;
    addBannerCamera(mainCam);
    // A run that starts in a level (--level) starts its ad manager here; after the menu this copy
    // removes itself.
    buildAdsManager(s, content);

    // These two cameras are shared: IntroCameras holds them here, and the LevelController receives
    // the same pair below together with its lists of offsets.
    SceneObject& introStart = s.createObject("IntroStartCamera");
    auto& instCam = introStart.addComponent<VirtualCamera>();
    SceneObject& introDest = s.createObject("IntroDestinationCamera");
    auto& destCam = introDest.addComponent<VirtualCamera>();
    auto& intro = s.createObject("IntroCameras").addComponent<IntroCameras>();
    intro.start = &instCam;
    intro.destination = &destCam;

    SceneObject& showcaseObj = s.createObject("ShowcaseCamera");
    auto& showcase = showcaseObj.addComponent<ModificationCameraPreview>();
    SceneObject& dolly = s.createObject("Dolly", &showcaseObj);
    auto& showcaseCam = s.createObject("Lens", &dolly).addComponent<VirtualCamera>();
    showcaseCam.priority = 0;
    showcase.dollyPosition = &dolly.transform();
    showcase.virtualCamera = &showcaseCam;
    showcase.offset = {10.0f, 6.0f, -10.0f};
    // Switched off once it is fully wired. The hard and the precision bay hold it as their
    // cameraPreview.
    showcaseObj.setActive(false);

    // Parking: hits, the top-down camera and its proximity volume.
    SceneObject& parkingObj = s.createObject("ParkingLevelManager");
    auto& parking = parkingObj.addComponent<ParkingLevelManager>();
    parking.gameController = &gc;
    parking.onHitMaterial = &material(e, "HitObstacle", {0.9f, 0.1f, 0.1f}, {0.4f, 0.02f, 0.02f});
    parking.collisionObject = "Props/HitMarker";
    parking.mainCamera = &mainCam;
    parking.onHitObjectEvent = &e.assets().get<GameEvent>("onHitObjectEvent");
    gc.parkingLevelManager = &parking;
    auto& topView = parkingObj.addComponent<ParkingCameraSystem>();
    parking.cameraSystem = &topView;
    SceneObject& topCamObj = s.createObject("ParkingTopCamera");
    auto& topCam = topCamObj.addComponent<Camera>();
    topCam.viewport = {0.0f, 0.0f, 0.25f, 0.25f}; // fitted to its frame on the parking canvas when shown
    topCam.depth = 5.0f;
    topCam.fieldOfView = 55.0f;
    topCam.setEnabled(false);
    topView.detectCamera = &topCam;
    topView.positionOfCamera = {0.0f, 22.0f, 0.0f};
    SceneObject& proximity = s.createObject("ParkingProximity");
    // Clear of the ground it rides over, low enough for a cone.
    auto& proximityBox = proximity.addComponent<BoxCollider>(Vec3(5.0f, 2.6f, 16.0f), Vec3(0.0f, 1.6f, 0.0f));
    // The volume spans heights from 0.3 to 2.9 above its object, and as a trigger it does not push
    // what it touches.
    proximityBox.isTrigger = true;
    auto& proximityEvents = proximity.addComponent<OnTriggerEvent>();
    proximityEvents.thisCollider = &proximityBox;
    topView.detectionCollider = &proximityEvents;

    // Destinations, levels and the level controller.
    lc.levelController = &lm;
    lc.gameController = &gc;
    gc.levelController = &lc;
    lc.instCamera = &instCam;
    lc.destCamera = &destCam;
    lc.positionOffsetsInitCam = {{-9.0f, 5.0f, -14.0f}, {9.0f, 6.0f, -14.0f}, {0.0f, 8.0f, -16.0f}};
    lc.positionOffsetsDestCam = {{14.0f, 9.0f, -14.0f}, {-14.0f, 9.0f, -14.0f}, {0.0f, 12.0f, 16.0f}};
    const WorldLayout& w = content.world;
    // Centred on the lot's width, 60 up and 40 before its near edge; the y of the lot's corners is
    // the world's z. Pitched by 45 degrees, the view meets level ground 60 ahead, which is 20
    // inside the lot.
    lc.parkingModePosition = &marker(s, "ParkingOverview", nullptr,
                                     {(w.parkingLotMin.x + w.parkingLotMax.x) * 0.5f, 60.0f, w.parkingLotMin.y - 40.0f})
                                  .transform();
    lc.parkingModePosition->setRotation(eulerToQuat({45.0f, 0.0f, 0.0f}));
    // Has to follow the managers, cameras and StopPlayer it takes, and to come before the levels,
    // whose start handlers refer to the precision bay.
    const Destinations dest = buildDestinations(s, lc, lm, parking, showcase, topView, stop);

    SceneObject& arrowObj = s.createObject("GuidanceArrow");
    auto& arrow = arrowObj.addComponent<ArrowLookAt>();
    auto& follow = arrowObj.addComponent<fixedPosition>();
    ShapeSpec arrowShape;
    arrowShape.shape = MeshShape::Arrow;
    arrowShape.size = {1.2f, 0.4f, 2.2f};
    arrowShape.position = {0.0f, 0.0f, 0.0f};
    arrowShape.castShadows = false;
    Material& arrowPaint = material(e, "Arrow", {0.2f, 0.9f, 0.3f}, {0.1f, 0.55f, 0.15f});
    shapeObject(s, "Shape", &arrowObj, arrowShape, arrowPaint);
    // A second, upright blade: when the arrow points across the view, a flat arrow seen from the chase
    // camera is only its edge, the upright one shows its outline.
    arrowShape.size = {0.9f, 0.3f, 2.2f};
    // The quarter turn about the arrow's own long axis stands the blade's width upright without
    // changing where it points.
    shapeObject(s, "Blade", &arrowObj, arrowShape, arrowPaint).transform().setLocalRotation(eulerToQuat({0.0f, 0.0f, 90.0f}));
    // The arrow floats above whichever vehicle has just been spawned.
    {
        // One listener serves three separate handlers. They read the vehicle from the event's
        // toAssign when it is raised, so toAssign has to be set before raising, or the handlers do
        // nothing.
        auto& hook = arrowObj.addComponent<GameEventListenerCallbackList>();
        hook.listener.Event = gc.onCarInstantiated;
        Ref<fixedPosition> followRef(follow);
        Ref<GameEventVSceneObject> spawned(gc.onCarInstantiated.get());
        hook.toInvokeOnRaise.add([followRef, spawned] {
            if (!followRef || !spawned || !spawned->toAssign) return;
            // A vehicle can name the place for the arrow with a child called ArrowAnchor; without
            // one the arrow follows the vehicle's own object.
            SceneObject* anchor = spawned->toAssign->findChild("ArrowAnchor");
            followRef->toFollowObject = anchor ? anchor : spawned->toAssign.get();
        });
        // The parking camera's proximity volume rides on the vehicle and must not see the vehicle itself.
        Ref<OnTriggerEvent> proximityRef(proximityEvents);
        hook.toInvokeOnRaise.add([proximityRef, spawned] {
            if (!proximityRef || !spawned || !spawned->toAssign) return;
            // The list is emptied first, as it still holds the colliders of the vehicle spawned
            // before.
            proximityRef->ignoreColliders.clear();
            for (Collider* c : spawned->toAssign->getComponentsInChildren<Collider>(true)) proximityRef->ignoreColliders.emplace_back(c);
            // Switched off and on after the list has been refilled, so the component comes back
            // with the new vehicle already ignored.
            proximityRef->setEnabled(false);
            proximityRef->setEnabled(true);
        });
        // The chase camera frames the vehicle as the vehicle asks.
        Ref<VehicleCamera> chaseRef(chase);
        hook.toInvokeOnRaise.add([chaseRef, spawned] {
            if (!chaseRef || !spawned || !spawned->toAssign) return;
            // A vehicle without settings of its own leaves the chase camera as it was, which may
            // be the framing of the previous vehicle.
            if (auto* settings = spawned->toAssign->getComponent<ChaseCameraSettings>()) chaseRef->applyConfig(settings->config);
        });
    }

    // Position in the list, number in the object's name and position in content.levels are the
    // same, and the instructions loop below depends on that.
    for (size_t i = 0; i < content.levels.size(); ++i)
        lc.allLevels.emplace_back(&buildLevel(s, levelsObj, content.levels[i], "Level_" + std::to_string(i), roads, lm, arrow, dest));
    // Built like any other level but kept out of allLevels, so it does not count as one of the
    // numbered levels.
    lc.freeRoam = &buildLevel(s, levelsObj, content.freeRoam, "FreeRoam", roads, lm, arrow, dest);

    // Interface, and the player's controls.
    SceneObject& controlsObj = s.createObject("VehicleControls");
    auto& controls = controlsObj.addComponent<VehicleInputPanel>();
    // The parking manager and the top view were created before the interface, so their canvas,
    // labels and frame are filled in from the result below.
    const GameplayHud hud = buildGameplayHud(s, gc, controls);
    parking.parkingCanvas = hud.parkingCanvas;
    parking.chancesText = hud.chancesText;
    parking.chancesGO = hud.chancesGO;
    parking.precisionParking = hud.precisionParking;
    topView.CanvasEntry = hud.topViewFrame;
    // The outer function may hold hud by reference because it is called just below, within this
    // function. The handler it adds runs later, when hud is gone, and therefore copies the Ref and
    // the text.
    const auto showInstructions = [&hud](Level* level, const std::string& text) {
        // A level without text gets no handler, so no empty note appears when it opens.
        if (!level || text.empty()) return;
        level->toDoOnStartLevel.add([note = hud.instructions, text] {
            if (note) note->show(text);
        });
    };
    for (size_t i = 0; i < content.levels.size(); ++i) showInstructions(lc.allLevels[i].get(), content.levels[i].instructions);
    showInstructions(lc.freeRoam.get(), content.freeRoam.instructions);
    buildModeUnlockNotice(s, gc, content);
    buildFirstRunTutorial(s, content);

    auto& opt = s.createObject("Optimizations").addComponent<OptimizationsANR>();
    opt.audioSources = {&music};
    auto& camOpt = opt.sceneObject().addComponent<OptimizeCameraLowEnd>();
    camOpt.theCamera = &mainCam;
    // The list is written out by hand. A virtual camera added to the scene has to be entered here
    // too if the low-end settings are to reach it.
    camOpt.allVCams = {&instCam, &destCam, &showcaseCam, dest.parkingBar->Cam};
}

// Dressing is built in any case, moving traffic just when the content asks for it. The vehicles
// and controllers of the gameplay scene are not touched here.
void buildEnvironmentScene(Scene& s, const GameContent& content) {
    buildTownDressing(s, content);
    if (content.townTraffic) buildCityTraffic(s, content);
}

} // namespace hh
