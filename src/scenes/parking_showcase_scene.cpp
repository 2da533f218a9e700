/*
 * Runs a timed tour of the parking levels and builds its scene. The builder prepares one inactive
 * object tree per parking level, holding its props, a bay marker and a parked vehicle, and
 * registers it with the controller. The controller then shows one tree at a time, points the
 * orbiting camera at its bay, and moves on when the time is up or Next is pressed. Both ways go
 * through the same step, which also ends the show.
 */
#include "scenes/parking_showcase_scene.h"

#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/core/templates.h"
#include "platform/core/transform.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progress/prefs_manager.h"
#include "scenes/content.h"
#include "scenes/gameplay_scene.h"
#include "scenes/props.h"
#include "scenes/scene_kit.h"
#include "scenes/ui_kit.h"
#include "scenes/vehicle_templates.h"

#include <fmt/format.h>

namespace hh {

void ParkingShowcase::begin() { showCourse(0); }

void ParkingShowcase::showCourse(int index) {
    // Also true at once when there are no courses, since index 0 already equals the size. The
    // index then stays as it was.
    if (index >= static_cast<int>(courses.size())) {
        // The end of the show: straight back to the menu.
        finish(true, "THE END", "");
        BackToMenu();
        return;
    }
    // Visits every course, so the previous one is hidden in the same pass that shows the new one.
    for (size_t i = 0; i < courses.size(); ++i) {
        if (SceneObject* r = courses[i].root.get()) r->setActive(static_cast<int>(i) == index);
    }
    m_index = index;
    // Restarting the clock here gives each course its full time, even when Next cut the previous
    // one short.
    m_shownAt = playedSeconds();
    if (VirtualCamera* cam = showcaseCamera.get()) {
        cam->follow = courses[static_cast<size_t>(index)].focus;
        cam->lookAt = cam->follow;
        // Each course starts its orbit 40 degrees further round: 35 for the first, 75 for the
        // second, 115 for the third.
        cam->orbit.angle = 35.0f + 40.0f * static_cast<float>(index);
    }
    setStatus(fmt::format("Parking course {} / {}", index + 1, courses.size()));
}

void ParkingShowcase::NextCourse() {
    // Presses outside the playing state are ignored, so the button cannot advance the tour then.
    if (state() != ExtraModeState::Playing) return;
    showCourse(m_index + 1);
}

void ParkingShowcase::play() {
    if (playedSeconds() - m_shownAt >= secondsPerCourse) showCourse(m_index + 1);
}

void buildParkingShowcaseScene(Scene& s, const GameContent& content) {
    Engine& e = s.engine();
    buildModeWorld(s, content);
    SceneObject& modeObj = s.createObject("ParkingShowcase");
    auto& show = modeObj.addComponent<ParkingShowcase>();
    show.modeName = "ParkingShowcase";

    // The player's own vehicles take turns in the bays (the first vehicle when none is owned yet).
    std::vector<int> owned;
    for (int i = 0; i < static_cast<int>(content.vehicles.size()); ++i) {
        if (PrefsManager::GetUnlockedVehicle(i)) owned.push_back(i);
    }
    if (owned.empty() && !content.vehicles.empty()) owned.push_back(0);

    // Counts the courses kept, not the levels, so skipped levels do not disturb the vehicle
    // rotation below.
    int n = 0;
    for (size_t li = 0; li < content.levels.size(); ++li) {
        const LevelEntry& level = content.levels[li];
        if (level.mode != ModeType::EasyParking && level.mode != ModeType::HardParking) continue;
        SceneObject& root = s.createObject("Course_" + std::to_string(li));
        for (const LevelObject& obj : level.objects) {
            const std::string tmpl = propTemplate(obj.kind);
            // Object kinds without a template are left out of the course.
            if (tmpl.empty()) continue;
            e.templates().instantiate(tmpl, obj.position, eulerToQuat({0.0f, obj.yaw, 0.0f}), &root);
        }
        SceneObject& focus = marker(s, "Bay", &root, level.destination.position, level.destination.yaw);
        if (!owned.empty()) {
            // Cycles through the owned vehicles: with 0 and 3 owned, the courses get 0, 3, 0 and
            // so on. With no vehicles in the content at all, the bays stay empty.
            const VehicleEntry& v = content.vehicles[static_cast<size_t>(owned[static_cast<size_t>(n) % owned.size()])];
            if (SceneObject* parked = e.templates().instantiate(parkingVehicleTemplate(v), level.destination.position,
                                                                eulerToQuat({0.0f, level.destination.yaw, 0.0f}), &root)) {
                // Parked for the show: it neither rolls nor answers the controls.
                if (auto* vc = parked->getComponent<VehicleController>()) {
                    vc->canControl = false;
                    if (RigidBody* body = vc->rigidBody()) body->setKinematic(true);
                }
            }
        }
        // Courses start hidden; showCourse turns on the one it needs.
        root.setActive(false);
        show.courses.push_back({&root, &focus.transform()});
        ++n;
    }

    SceneObject& camObj = s.createObject("ShowcaseCamera");
    auto& cam = camObj.addComponent<VirtualCamera>();
    cam.priority = 20;
    cam.orbit.enabled = true;
    cam.orbit.radius = 22.0f;
    cam.orbit.height = 9.0f;
    cam.orbit.autoRotateSpeed = 14.0f;
    cam.damping = 0.4f;
    show.showcaseCamera = &cam;

    const ModeHud hud = buildModeHud(s, show, false);
    // A checked reference, so the button does nothing once the controller is gone.
    Ref<ParkingShowcase> m(show);
    uiButton(s, *hud.canvas, "NextButton", "Next", {ui::kBottomRight, ui::kBottomRight, {-40, 40}, {300, 120}}, [m] {
        if (ParkingShowcase* p = m.get()) p->NextCourse();
    });
}

} // namespace hh
