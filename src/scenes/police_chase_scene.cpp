/*
 * Builds the police chase and runs it frame by frame. buildPoliceChaseScene lays a route through
 * the road graph, rounds it and plans its speeds; the fleeing car, the billboards and the player's
 * start are all placed from it. begin then mounts the bar and siren on the player's vehicle, and
 * play releases the car, slows it for bends and ends the run by distance or by time. The siren
 * setting lives in the prefs store, and the button, bar and sound are brought in line with it.
 * m_along, the car's distance along the route, also caps the point that trailPoint gives the
 * player.
 */
#include "scenes/police_chase_scene.h"

#include "autoplay/road_graph.h"
#include "menu/toggle_color.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/paths/path_follower.h"
#include "platform/paths/spline_path.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progress/prefs_manager.h"
#include "scenes/content.h"
#include "scenes/scene_kit.h"
#include "scenes/traffic_cars.h"
#include "scenes/ui_kit.h"
#include "scenes/world_builder.h"
#include "utilities/lightbar_demo.h"
#include "utilities/look_at.h"
#include "vehicle/car_wheel_rotate.h"

#include <fmt/format.h>

#include <cmath>

namespace hh {

namespace {

constexpr const char* kSirenKey = "PoliceSiren";

/// A two-tone wail, made once and kept with the other clips.
AudioClip& sirenClip(Assets& assets) {
    // Later calls end here, so the samples are computed only while no clip of this name is found.
    if (AudioClip* c = assets.find<AudioClip>("Siren")) return *c;
    AudioClip& clip = assets.get<AudioClip>("Siren");
    clip.frequency = 22050;
    // Two seconds, 44100 samples: exactly one period of the cosine below, so the pitch ends where
    // it began and the clip can loop.
    const int n = clip.frequency * 2;
    std::vector<std::int16_t> samples(static_cast<size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / clip.frequency;
        // 650 Hz at t = 0, 1000 Hz at t = 1 and 650 Hz again at t = 2.
        const double f = 650.0 + 350.0 * (0.5 - 0.5 * std::cos(t * 3.14159265)); // up and down once a loop
        // The phase is summed step by step because the frequency keeps changing; sin(2 * pi * f *
        // t) would bend the pitch away from f. At a mean of 825 Hz the loop holds 1650 whole
        // cycles, so its ends join without a click.
        phase += 2.0 * 3.14159265 * f / clip.frequency;
        // A peak of 6000 stays well inside the 16-bit range of 32767, so the cast cannot overflow.
        samples[static_cast<size_t>(i)] = static_cast<std::int16_t>(std::sin(phase) * 6000.0);
    }
    clip.setSamples(std::move(samples));
    return clip;
}

} // namespace

// A player who has never touched the button gets the siren on, since a missing key reads as 1.
bool PoliceChaseMode::sirenOn() const { return PrefsManager::store().getInt(kSirenKey, 1) == 1; }

// The store is written before applySiren, which reads the setting back from it. modify_color is
// told no state, so it has to be called exactly once per change to stay in step.
void PoliceChaseMode::ToggleSiren() {
    PrefsManager::store().setInt(kSirenKey, sirenOn() ? 0 : 1);
    if (toggle_color* b = sirenButton.get()) b->modify_color();
    applySiren();
}

// Can be called at any time: a siren already playing is not started again, and a missing bar or
// source is passed over.
void PoliceChaseMode::applySiren() {
    const bool on = sirenOn();
    if (LightbarDemo* bar = lightBar.get()) bar->Lightbar = on;
    if (AudioSource* a = siren.get()) {
        if (on && !a->isPlaying()) a->play();
        if (!on) a->stop();
    }
}

// Straight-line distance on the ground, not metres along the route; height is left out. 30 m in x
// and 40 m in z give 50 m. With no player or car it is 0, which play reads as close enough.
float PoliceChaseMode::gap() const {
    const VehicleController* v = player.get();
    const Transform* car = fleeingCar.get();
    if (!v || !car) return 0.0f;
    const Vec3 d = car->position() - v->transform().position();
    return std::sqrt(d.x * d.x + d.z * d.z);
}

// Although const, this moves the remembered place of the player on the route. trailSpeedLimit only
// reads that place, so its answer is as fresh as the last call here.
Vec3 PoliceChaseMode::trailPoint(float lookahead) const {
    const VehicleController* v = player.get();
    if (!v || route.empty()) return Vec3(0.0f);
    size_t seg = m_playerSegment;
    // The route runs twice round the same streets, so a position alone fits two places on it;
    // starting from the last segment found keeps the search on the current lap.
    const float along = route.project(v->transform().position(), seg, 60.0f, &seg);
    m_playerSegment = seg;
    m_playerAlong = along;
    // With the player at 100 m, a lookahead of 15 and the car at 110 m, the target is 106 m, 4 m
    // short of the car. With the car at 103 m the floor of 2 m wins and gives 102 m, so the target
    // does not fall behind the player.
    return route.pointAt(std::min(along + lookahead, std::max(m_along - 4.0f, along + 2.0f)));
}

void PoliceChaseMode::begin() {
    // The siren button shows the kept setting: its colour and the bar follow the stored state.
    if (toggle_color* b = sirenButton.get()) {
        if (!sirenOn()) b->modify_color();
    }
    VehicleController* v = player.get();
    // Needs the player's vehicle to exist already. The lightBar test keeps a second call from
    // stacking another bar on the roof.
    if (v && !lightBar) {
        Scene& s = sceneObject().scene();
        Engine& e = engine();
        // On the roof, a little behind the cab.
        SceneObject& bar = s.createObject("LightBar", &v->sceneObject());
        // Local to the vehicle, so the bar rides along with it. The 0.1 is half the base's height,
        // which rests its underside on the roof.
        bar.transform().setLocalPosition({0.0f, roofHeight + 0.1f, 1.0f});
        auto& demo = bar.addComponent<LightbarDemo>();
        demo.speed = 4;
        ShapeSpec base;
        base.size = {1.8f, 0.2f, 0.5f};
        shapeObject(s, "Base", &bar, base, material(e, "LightBarBase", {0.15f, 0.15f, 0.17f}));
        const std::pair<const char*, Vec3> lamps[] = {{"Red", {1.0f, 0.1f, 0.1f}}, {"Blue", {0.1f, 0.3f, 1.0f}}};
        float x = -0.5f;
        for (const auto& [name, color] : lamps) {
            // The rotors sit at x = -0.5 and 0.5. At 0.25 up, a lamp 0.3 high stands exactly on
            // top of the base.
            SceneObject& rotor = marker(s, std::string(name) + "Rotor", &bar, {x, 0.25f, 0.0f});
            ShapeSpec lamp;
            lamp.size = {0.55f, 0.3f, 0.2f};
            // Set off from the rotor's centre, so that turning the rotor carries the lamp round
            // instead of spinning it on the spot.
            lamp.position = {0.0f, 0.0f, 0.15f};
            lamp.castShadows = false;
            SceneObject& lit = shapeObject(s, name, &rotor, lamp, material(e, std::string("LightBar") + name, color, color * 2.0f));
            demo.rotor.emplace_back(&rotor.transform());
            demo.lights.emplace_back(&lit);
            x += 1.0f;
        }
        lightBar = &demo;
        auto& wail = bar.addComponent<AudioSource>();
        wail.clip = &sirenClip(e.assets());
        wail.loop = true;
        wail.volume = 0.35f;
        // Starting is left to applySiren, which knows the setting.
        wail.playOnAwake = false;
        siren = &wail;
    }
    // Comes last because lightBar and siren are empty until the block above has filled them.
    applySiren();
}

// The loss is tested before the win, so getting too far away in the very frame the time runs out
// still loses.
void PoliceChaseMode::play() {
    Transform* car = fleeingCar.get();
    PathFollower* f = fleeingFollower.get();
    if (!car || !f || route.empty()) return;
    const float t = static_cast<float>(playedSeconds());
    if (t > headStart) {
        // The follower drives it; its wheels and soft brake (for a vehicle pulled in front of it) are
        // the car's own. Here only the bends slow it.
        f->setEnabled(true);
        // m_along is still last frame's value here. The speed is only ever lowered, so a follower
        // already going slower is left alone.
        const float limit = std::min(fleeSpeed, route.speedLimitAt(m_along));
        if (f->speed() > limit) f->setSpeed(limit);
        // The spline starts startAlong metres into the route, hence the offset: halfway along a
        // 1000 m spline is 30 + 500 = 530 m.
        if (const SplinePath* sp = f->spline()) m_along = startAlong + static_cast<float>(f->percent()) * sp->length();
    }
    const float g = gap();
    if (g > distanceLimit) {
        f->setEnabled(false);
        finish(false, "IT GOT AWAY", fmt::format("The car got {:.0f} m ahead.\nStay within {:.0f} m.", g, distanceLimit));
        return;
    }
    // The clock stands at 60 s through the head start, shows 30 s left at t = 33 and reaches 0 at
    // t = 63.
    const float left = chaseSeconds - std::max(0.0f, t - headStart);
    if (left <= 0.0f) {
        f->setEnabled(false);
        finish(true, "CAUGHT UP", fmt::format("You kept on its tail for {:.0f} s.", chaseSeconds));
        return;
    }
    // Rounding up keeps the countdown from showing 0 while time remains. The warning begins at 70
    // % of the limit, 49 m of 70.
    if (t <= headStart) setStatus(fmt::format("Get ready... {:.0f}", std::ceil(headStart - t)));
    else setStatus(fmt::format("{}Distance {:.0f} m   Time left {:.0f} s", g > distanceLimit * 0.7f ? "Too far!  " : "", g, std::ceil(left)));
}

void buildPoliceChaseScene(Scene& s, const GameContent& content) {
    Engine& e = s.engine();
    buildModeWorld(s, content);
    buildTownDressing(s, content);
    const RoadGraph roads(content.world);

    SceneObject& modeObj = s.createObject("PoliceChaseMode");
    auto& mode = modeObj.addComponent<PoliceChaseMode>();
    mode.modeName = "PoliceChase";

    // The run: laps round four of the town's blocks, turning left at each corner (no turning back).
    const Vec3 stops[] = {{-120, 0, -120}, {120, 0, -120}, {120, 0, 120}, {-120, 0, 120}, {-120, 0, -120},
                          {120, 0, -120}, {120, 0, 120}, {-120, 0, 120}, {-120, 0, -120}};
    std::vector<PathPoint> points;
    // The run begins partway along the first side, already heading for the second stop, which is
    // why the loop starts at 1.
    Vec3 from{-60.0f, 0.0f, -120.0f};
    Vec3 heading{1.0f, 0.0f, 0.0f};
    for (size_t i = 1; i < std::size(stops); ++i) {
        auto leg = roads.route(from, heading, stops[i]);
        // A leg that cannot be found is skipped with from and heading unchanged, so the next one
        // sets out from the last point reached.
        if (!leg || leg->size() < 2) continue;
        // Each leg ends in the middle of its junction; the lane point just before it is where it turns.
        leg->pop_back();
        if (!points.empty()) leg->erase(leg->begin());
        points.insert(points.end(), leg->begin(), leg->end());
        from = points.back().position;
        // The next leg must leave in the direction this one arrives at the junction. The tiny
        // offset keeps normalize from getting a zero vector.
        heading = glm::normalize(stops[i] - points[points.size() - 2].position + Vec3(1e-4f, 0, 0));
        heading.y = 0.0f;
    }
    // Corners rounded (a running mean over 20 m of the line), so that the car sweeps round them as
    // a driver would and a long vehicle behind it can follow.
    points = densify(points, 1.0f);
    {
        constexpr int kHalf = 10;
        // Means are written to a copy, so that each is taken from unsmoothed points. Near the ends
        // the window shrinks: the first point averages 11 points, not 21.
        std::vector<PathPoint> smooth = points;
        for (int i = 0; i < static_cast<int>(points.size()); ++i) {
            Vec3 sum(0.0f);
            int n = 0;
            for (int j = std::max(0, i - kHalf); j <= std::min(static_cast<int>(points.size()) - 1, i + kHalf); ++j, ++n)
                sum += points[static_cast<size_t>(j)].position;
            smooth[static_cast<size_t>(i)].position = sum / static_cast<float>(n);
        }
        points = std::move(smooth);
    }
    // Has to follow the rounding, because the limits depend on the final shape of the bends.
    limitSpeedsForBends(points, 1.6f, mode.fleeSpeed);
    mode.route = DrivingPath(points);
    mode.route.planSpeeds(2.0f);

    // The fleeing car: a saloon of the town's traffic that drives the route on its own, along a path
    // through a point of the route every 5 m.
    SceneObject& holder = s.createObject("Chase");
    SceneObject& car = buildTrafficCarBody(s, holder, 1, {0.1f, 0.1f, 0.12f});
    car.name = "FleeingCar";
    const float start = mode.startAlong;
    auto& path = s.createObject("FleeingRoute").addComponent<SplinePath>();
    {
        std::vector<Vec3> along;
        const float length = mode.route.length();
        if (!mode.route.empty()) {
            for (float d = start; d < length; d += 5.0f) along.push_back(mode.route.pointAt(d));
            along.push_back(mode.route.pointAt(length));
        }
        if (along.size() < 2) along = {Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f)};
        path.setPoints(std::move(along));
    }
    auto& follower = car.addComponent<PathFollower>();
    follower.setSpline(&path);
    follower.setSpeed(mode.fleeSpeed);
    follower.setEnabled(false); // until the head start is over
    auto& wheels = car.addComponent<CarWheelRotate>();
    wheels.setUp();
    wheels.toDetect = e.layers().mask({"Drivable"});
    mode.fleeingCar = &car.transform();
    mode.fleeingFollower = &follower;
    // Must match where the spline begins, since play reads the bend limit at m_along before its
    // first update.
    mode.m_along = start;
    // Its number plate stays on the camera's side.
    ShapeSpec sign;
    sign.size = {1.6f, 0.5f, 0.05f};
    sign.position = {0.0f, 3.0f, 0.0f};
    sign.castShadows = false;
    SceneObject& wanted = shapeObject(s, "WantedSign", &car, sign, material(e, "WantedSign", {1.0f, 0.3f, 0.1f}, {0.9f, 0.2f, 0.05f}));
    wanted.addComponent<LookAtCameraBehaviour>().cameraLookAt = e.findObject("MainCamera");

    // Billboards along the way, always turned to the camera.
    if (!mode.route.empty()) {
        for (int i = 1; i <= 4; ++i) {
            // At one to four fifths of the route, so none stands at either end.
            const float at = mode.route.length() * static_cast<float>(i) / 5.0f;
            const Vec3 p = mode.route.pointAt(at);
            const Vec3 ahead = mode.route.pointAt(at + 2.0f);
            // Level and square to the route: where it runs towards +x, the board stands 9 m
            // towards +z.
            const Vec3 side = glm::normalize(glm::cross(ahead - p + Vec3(1e-4f, 0, 0), Vec3(0, 1, 0)));
            SceneObject& board = marker(s, "Billboard_" + std::to_string(i), nullptr, p + side * 9.0f);
            ShapeSpec panel;
            panel.size = {5.0f, 2.5f, 0.2f};
            panel.position = {0.0f, 4.5f, 0.0f};
            shapeObject(s, "Panel", &board, panel, material(e, "Billboard", {0.95f, 0.85f, 0.3f}, {0.3f, 0.25f, 0.05f}));
            board.addComponent<LookAtCameraBehaviour>().cameraLookAt = e.findObject("MainCamera");
        }
    }

    const ModeHud hud = buildModeHud(s, mode, true);
    Ref<PoliceChaseMode> m(mode);
    Button& sirenButton = uiButton(s, *hud.canvas, "SirenButton", "Siren", {ui::kTopRight, ui::kTopRight, {-30, -30}, {220, 110}},
                                   [m] {
                                       if (PoliceChaseMode* p = m.get()) p->ToggleSiren();
                                   },
                                   "", ui::kRed);
    auto& look = sirenButton.sceneObject().addComponent<toggle_color>();
    look.color1 = ui::kRed;
    look.color2 = ui::kRoundButton;
    mode.sirenButton = &look;

    // The player starts 4 m in and the car 30 m in, about 26 m apart on the straight and well
    // within the limit.
    const Vec3 startAt = mode.route.empty() ? Vec3(0.0f) : mode.route.pointAt(4.0f);
    const Vec3 facing = mode.route.empty() ? Vec3(0, 0, 1) : mode.route.pointAt(8.0f) - startAt;
    // Yaw 0 faces +z and 90 faces +x, so the opening stretch gives about 90.
    const float yaw = std::atan2(facing.x, facing.z) * 180.0f / 3.14159265f;
    mode.roofHeight = chosenVehicle(content).height;
    // The start pose is copied because these locals are gone when the player is spawned; the scene
    // and content are held by reference and must outlive the callback.
    mode.spawnPlayer = [&s, &content, startAt, yaw] { return spawnModeVehicle(s, content, startAt, yaw, false); };
}

} // namespace hh
