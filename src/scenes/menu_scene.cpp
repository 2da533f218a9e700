#include "scenes/menu_scene.h"
#include "scenes/extra_modes_menu.h"

#include "ads/custom_analytics.h"
#include "ads/playservices_checker.h"
#include "ads/remote_config_controller.h"
#include "scenes/ads_setup.h"
#include "gameplay/hit_detect.h"
#include "menu/level_button.h"
#include "menu/level_pages.h"
#include "menu/main_menu_script.h"
#include "menu/mode_selection.h"
#include "menu/vehicle_database.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/game_clips.h"
#include "platform/cameras/camera.h"
#include "platform/cameras/camera_brain.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/light.h"
#include "platform/ui/button.h"
#include "platform/ui/focus_pager.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progress/optimizations_anr.h"
#include "progress/prefs_manager.h"
#include "scenes/controls_panel.h"
#include "scenes/gameplay_scene.h"
#include "scenes/mode_unlock_notice.h"
#include "portrait/portrait_level_picker.h"
#include "scenes/scene_kit.h"
#include "scenes/ui_kit.h"
#include "vehicle/light_controller.h"

#include <functional>
#include <initializer_list>

namespace hh {

namespace {

const Vec4 kGold{1.0f, 0.82f, 0.2f, 1.0f};
const Vec4 kGreen{0.3f, 0.7f, 0.35f, 1.0f};
const Vec4 kLockShade{0.04f, 0.05f, 0.07f, 0.72f};
// The level panel hides the mode screen under it entirely.
const Vec4 kPanelBackdrop{0.05f, 0.06f, 0.09f, 1.0f};
const Vec4 kOpaquePanel{0.08f, 0.1f, 0.14f, 1.0f};

// The showroom: one turntable per vehicle along a row, far enough apart that the orbiting camera
// never passes through a neighbour.
constexpr float kStandSpacing = 40.0f;
// The camera circles the middle of a vehicle's height rather than the ground under it.
constexpr float kStandHeight = 1.6f;
constexpr float kTurntableTop = 0.1f;

// Free roam opens halfway through the career. It is no level of the list, so its one button sits
// after the list's levels, with the number after theirs.
constexpr int kFreeRoamGateLevel = 10;
// No level ever has this number, so a mode gated on it stays locked: the infinite drive and the
// multiplayer mode have no scene to play yet.
constexpr int kNeverUnlocked = -1;
// The infinite drive opens once the third career level is unlocked.
constexpr int kInfiniteDriveGateLevel = 8;

template <class C>
std::function<void()> call(Ref<C> target, void (C::*fn)()) {
    return [target, fn] {
        if (C* c = target.get()) (c->*fn)();
    };
}
template <class C>
std::function<void()> callWith(Ref<C> target, void (C::*fn)(int), int arg) {
    return [target, fn, arg] {
        if (C* c = target.get()) (c->*fn)(arg);
    };
}

SceneObject& screen(Scene& s, const std::string& name, int sortOrder, bool shown) {
    SceneObject& canvas = uiCanvas(s, name, sortOrder);
    canvas.setActive(shown);
    return canvas;
}

/// A shade over a locked button with a padlock in its top-left corner, clear of the names and numbers
/// written on the button; the button itself stays the one pressed.
SceneObject& lockOverlay(Scene& s, SceneObject& button, Vec2 size, const std::string& caption = "") {
    Image& shade = uiPanel(s, button, "Lock", {ui::kCenter, ui::kCenter, {0, 0}, size}, kLockShade, "panel");
    const float icon = std::min(size.x, size.y) * 0.28f;
    const float margin = icon * 0.25f;
    uiPanel(s, shade.sceneObject(), "Padlock", {ui::kTopLeft, ui::kTopLeft, {margin, -margin}, {icon, icon}}, ui::kLightText,
            "lock")
        .raycastTarget = false;
    if (!caption.empty())
        uiLabel(s, shade.sceneObject(), "Caption", caption, 32, {ui::kBottom, ui::kBottom, {0, 16}, {size.x, 44}});
    return shade.sceneObject();
}

/// The player vehicle as a still model: its gameplay template with the body pinned and the driving,
/// lights and hit detection switched off.
void freeze(SceneObject& vehicle) {
    if (auto* body = vehicle.getComponent<RigidBody>()) body->setKinematic(true);
    for (Component* c :
         std::initializer_list<Component*>{vehicle.getComponent<VehicleController>(), vehicle.getComponent<LightController>(),
                                           vehicle.getComponent<hitDetect>()}) {
        if (c) c->setEnabled(false);
    }
}

void buildShowroom(Scene& s, const GameContent& content, VehicleDatabase& db) {
    Engine& e = s.engine();
    const float rowLength = kStandSpacing * static_cast<float>(std::max<size_t>(content.vehicles.size(), 1));
    ShapeSpec floor;
    floor.size = {rowLength + 200.0f, 0.2f, 200.0f};
    floor.position = {rowLength * 0.5f - kStandSpacing * 0.5f, -0.1f, 0.0f};
    floor.castShadows = false;
    shapeObject(s, "Floor", nullptr, floor, material(e, "ShowroomFloor", {0.3f, 0.31f, 0.34f}));
    Material& turntable = material(e, "Turntable", {0.78f, 0.78f, 0.8f}, {0.06f, 0.06f, 0.07f});
    Material& studioWall = material(e, "StudioWall", {0.45f, 0.48f, 0.53f}, {0.2f, 0.21f, 0.24f});
    Material& studioLight = material(e, "StudioLight", {1.0f, 0.98f, 0.94f}, {0.85f, 0.84f, 0.8f});

    for (size_t i = 0; i < content.vehicles.size(); ++i) {
        const VehicleEntry& v = content.vehicles[i];
        const Vec3 spot{kStandSpacing * static_cast<float>(i), 0.0f, 0.0f};
        SceneObject& stand = marker(s, "Stand_" + v.id, nullptr, spot + Vec3(0.0f, kStandHeight, 0.0f));
        ShapeSpec disc;
        disc.shape = MeshShape::Cylinder;
        disc.size = {kTurntableTop, v.length + 3.0f, v.length + 3.0f};
        disc.position = {0.0f, kTurntableTop * 0.5f - kStandHeight, 0.0f};
        disc.castShadows = false;
        // A cylinder's axis is its local X: stand it on end.
        shapeObject(s, "Turntable", &stand, disc, turntable).transform().setLocalRotation(eulerToQuat({0.0f, 0.0f, 90.0f}));
        // A studio round each stand: a ring of pale wall panels just outside the camera's orbit, each
        // with a tall light strip, so that the vehicle stands in a room and not on an endless floor.
        constexpr int kPanels = 16;
        constexpr float kWallRadius = 19.5f;
        const float panelWidth = 2.0f * 3.14159265f * kWallRadius / kPanels + 0.1f;
        for (int p = 0; p < kPanels; ++p) {
            const float a = 360.0f * static_cast<float>(p) / kPanels;
            SceneObject& panel = marker(s, "StudioPanel", &stand, Vec3(0.0f, -kStandHeight, 0.0f), a);
            ShapeSpec wall;
            wall.size = {panelWidth, 9.0f, 0.3f};
            wall.position = {0.0f, 4.5f, kWallRadius};
            wall.castShadows = false;
            shapeObject(s, "Wall", &panel, wall, studioWall);
            ShapeSpec strip = wall;
            strip.size = {0.35f, 6.5f, 0.05f};
            strip.position = {0.0f, 4.2f, kWallRadius - 0.18f};
            shapeObject(s, "LightStrip", &panel, strip, studioLight);
        }
        if (SceneObject* model = e.templates().instantiate(playerVehicleTemplate(v), spot + Vec3(0.0f, kTurntableTop, 0.0f),
                                                           eulerToQuat({0.0f, -30.0f, 0.0f}), &stand))
            freeze(*model);
        db.allVehicles.push_back({v.name, v.price, &stand});
    }

    SceneObject& camObj = s.createObject("MainCamera");
    auto& cam = camObj.addComponent<Camera>();
    cam.fieldOfView = 50.0f;
    // A pale studio backdrop; the sky's light it gives keeps the far side of a vehicle readable.
    cam.backgroundColor = {0.5f, 0.55f, 0.62f};
    camObj.addComponent<CameraBrain>();
    camObj.addComponent<AudioListener>();

    SceneObject& orbitObj = s.createObject("ShowroomCamera");
    auto& orbit = orbitObj.addComponent<VirtualCamera>();
    orbit.orbit.enabled = true;
    orbit.orbit.angle = 35.0f;
    orbit.orbit.radius = 17.0f;
    orbit.orbit.height = 3.0f;
    orbit.orbit.autoRotateSpeed = 8.0f;
    orbit.damping = 0.35f;
    // The key light rides with the camera, a little above and to the side of it, so that the side of
    // the vehicle in view is always the lit one.
    SceneObject& key = s.createObject("KeyLight", &orbitObj);
    key.transform().setLocalRotation(eulerToQuat({30.0f, 25.0f, 0.0f}));
    auto& light = key.addComponent<Light>();
    light.type = LightType::Directional;
    light.color = {1.0f, 0.97f, 0.92f};
    light.castShadows = true;
    db.virtCam = &orbit;
    db.counter = 0;
    if (!db.allVehicles.empty()) {
        orbit.follow = &db.allVehicles.front().VehicleObject->transform();
        orbit.lookAt = orbit.follow;
    }
}

void buildPlayScreen(Scene& s, MainMenuScript& menu) {
    Ref<MainMenuScript> m(menu);
    SceneObject& c = screen(s, "PlayScreen", 0, true);
    menu.playScreenCanvas = &c;
    uiLabel(s, c, "Title", "HEAVY HAUL", 130, {ui::kTopLeft, ui::kTopLeft, {80, -60}, {1000, 150}}, kGold).alignment =
        TextAnchor::MiddleLeft;
    uiLabel(s, c, "Tagline", "Buses and trucks", 48, {ui::kTopLeft, ui::kTopLeft, {86, -210}, {800, 70}}).alignment =
        TextAnchor::MiddleLeft;
    // A save that cannot be written (a read-only folder, another copy of the game running) is told at once.
    if (!PrefsManager::store().writable()) {
        uiLabel(s, c, "SaveNotice", "Progress will not be saved", 40, {ui::kTopLeft, ui::kTopLeft, {86, -290}, {1100, 60}},
                ui::kRed)
            .alignment = TextAnchor::MiddleLeft;
    }
    // Bottom right, under the thumb, leaving the showroom vehicle in view.
    uiButton(s, c, "PlayButton", "PLAY", {ui::kBottomRight, ui::kBottomRight, {-50, 50}, {500, 220}},
             callWith(m, &MainMenuScript::playScreenOptions, 4), "play", kGreen)
        .defaultFocus = true;
    uiButton(s, c, "SettingsButton", "", {ui::kBottomLeft, ui::kBottomLeft, {40, 40}, {140, 140}},
             callWith(m, &MainMenuScript::playScreenOptions, 2), "settings", ui::kRoundButton);
    const std::pair<const char*, const char*> links[] = {
        {"FollowButton", "Follow us"}, {"ShareButton", "Share"}, {"MoreGamesButton", "More games"}};
    const int options[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        uiButton(s, c, links[i].first, links[i].second,
                 {ui::kBottom, ui::kBottom, {static_cast<float>(i - 1) * 360.0f - 220.0f, 50}, {320, 120}},
                 callWith(m, &MainMenuScript::playScreenOptions, options[i]), "", ui::kRoundButton);
    }
    buildExtraModeButtons(s, c, menu);
}

/// A round toggle showing one of two icons, with its name under it.
void settingToggle(Scene& s, SceneObject& parent, const std::string& name, float x, std::function<void()> onClick,
                   const char* onSprite, const char* offSprite, bool on, Ref<SceneObject>& onIcon, Ref<SceneObject>& offIcon) {
    Button& b = uiButton(s, parent, name + "Button", "", {ui::kCenter, ui::kCenter, {x, 40}, {240, 240}}, std::move(onClick), "",
                         ui::kRoundButton);
    Image& iconOn =
        uiPanel(s, b.sceneObject(), name + "On", {ui::kCenter, ui::kCenter, {0, 0}, {150, 150}}, ui::kLightText, onSprite);
    Image& iconOff =
        uiPanel(s, b.sceneObject(), name + "Off", {ui::kCenter, ui::kCenter, {0, 0}, {150, 150}}, ui::kLightText, offSprite);
    iconOn.raycastTarget = iconOff.raycastTarget = false;
    iconOn.sceneObject().setActive(on);
    iconOff.sceneObject().setActive(!on);
    onIcon = &iconOn.sceneObject();
    offIcon = &iconOff.sceneObject();
    uiLabel(s, parent, name + "Caption", name, 48, {ui::kCenter, ui::kCenter, {x, -130}, {300, 70}});
}

void buildSettingsScreen(Scene& s, MainMenuScript& menu) {
    Ref<MainMenuScript> m(menu);
    SceneObject& c = screen(s, "SettingsScreen", 0, false);
    menu.settingsScreenCanvas = &c;
    Image& dim = uiFullPanel(s, c, "Dim", {0.0f, 0.0f, 0.0f, 0.5f});
    SceneObject& box =
        uiPanel(s, dim.sceneObject(), "Box", {ui::kCenter, ui::kCenter, {0, 0}, {900, 680}}, ui::kPanelColor, "panel")
            .sceneObject();
    uiLabel(s, box, "Title", "SETTINGS", 76, {ui::kTop, ui::kTop, {0, -30}, {900, 110}}, kGold);
    // The icons show the saved settings, which the controller does not apply by itself.
    const auto clickThen = [m](void (MainMenuScript::*fn)()) {
        return [m, fn] {
            if (MainMenuScript* script = m.get()) {
                script->buttonClick();
                (script->*fn)();
            }
        };
    };
    settingToggle(s, box, "Sound", -200, clickThen(&MainMenuScript::switchSoundStatus), "sound_on", "sound_off",
                  PrefsManager::GetBool("Sound", true), menu.soundOn, menu.soundOff);
    settingToggle(s, box, "Music", 200, clickThen(&MainMenuScript::switchMusicStatus), "music_on", "music_off",
                  PrefsManager::GetBool("Music", true), menu.musicOn, menu.musicOff);
    uiButton(s, box, "BackButton", "Back", {ui::kBottom, ui::kBottom, {-190, 40}, {320, 110}},
             call(m, &MainMenuScript::setting_back));
    // Over the cash bar too: the table needs the whole screen.
    Ref<SceneObject> controls(&buildControlsPanel(s, uiCanvas(s, "ControlsScreen", 8), &c));
    uiButton(s, box, "ControlsButton", "Controls", {ui::kBottom, ui::kBottom, {190, 40}, {320, 110}}, [m, controls] {
        if (MainMenuScript* script = m.get()) script->buttonClick();
        if (SceneObject* o = controls.get()) o->setActive(true);
    }, "", kGreen);
}

struct ModeLayout {
    ModeType type;
    const char* title;
    int gateLevel;
    int firstLevel;
    bool unlockAllAtOnce;
};

/// One level's button: its number in its mode, its name, a tick once cleared and a lock until open.
LevelButton& levelButton(Scene& s, SceneObject& group, MainMenuScript& menu, int index, int numberInMode, const std::string& name,
                         ModeType mode, Vec2 at, Vec2 size, const std::string& mission) {
    Button& b = uiButton(s, group, "Level_" + std::to_string(index), "", {ui::kCenter, ui::kCenter, at, size}, nullptr);
    SceneObject& o = b.sceneObject();
    uiLabel(s, o, "Number", std::to_string(numberInMode), 72, {ui::kTop, ui::kTop, {0, -12}, {size.x, 90}}, ui::kDarkText);
    uiLabel(s, o, "Name", name, 30, {ui::kBottom, ui::kBottom, {0, 14}, {size.x - 16, 44}}, ui::kDarkText);
    Image& tick = uiPanel(s, o, "Tick", {ui::kTopRight, ui::kTopRight, {-8, -8}, {60, 60}}, {0.2f, 0.8f, 0.3f, 1.0f}, "tick");
    tick.raycastTarget = false;
    tick.sceneObject().setActive(false);
    // A small picture of the level's mission in the corner.
    if (const std::string icon = missionIconSprite(mission); !icon.empty()) {
        Image& m = uiPanel(s, o, "MissionIcon", {ui::kTopLeft, ui::kTopLeft, {8, -8}, {72, 72}}, ui::kDarkText, icon);
        m.raycastTarget = false;
    }
    b.defaultFocus = true; // the first open level of the mode takes the focus
    auto& lb = o.addComponent<LevelButton>();
    lb.buildIndexOfLevel = index;
    lb.theButton = &b;
    lb.tickImage = &tick;
    lb.lockImage = lockOverlay(s, o, size).getComponent<Image>();
    lb._menuScript = &menu;
    lb.modeType = mode;
    b.onClick.add(call(Ref<LevelButton>(lb), &LevelButton::LevelClicked));
    return lb;
}

/// The portrait parking game's way in: a button on the level screen that opens a grid of its levels.
void buildPortraitPicker(Scene& s, SceneObject& screenCanvas, MainMenuScript& menu, int levelCount) {
    if (levelCount == 0) return;
    Ref<MainMenuScript> m(menu);
    // The button first, so that the open panel covers it.
    Button& open = uiButton(s, screenCanvas, "PortraitButton", "Portrait Parking",
                            {ui::kBottomRight, ui::kBottomRight, {-40, 40}, {520, 110}}, nullptr, "portrait", kGreen);
    Image& dim = uiFullPanel(s, screenCanvas, "PortraitPanel", kPanelBackdrop);
    SceneObject& panel = dim.sceneObject();
    Ref<SceneObject> panelRef(panel);
    open.onClick.add([panelRef] {
        if (SceneObject* p = panelRef.get()) p->setActive(true);
    });
    SceneObject& box = uiPanel(s, panel, "Box", {ui::kBottom, ui::kBottom, {0, 30}, {1500, 900}}, kOpaquePanel, "panel").sceneObject();
    uiLabel(s, box, "Header", "Portrait Parking", 72, {ui::kTop, ui::kTop, {0, -20}, {1200, 100}}, kGold);
    uiButton(s, box, "BackButton", "Back", {ui::kBottomLeft, ui::kBottomLeft, {40, 30}, {300, 100}},
             [panelRef] {
                 if (SceneObject* p = panelRef.get()) p->setActive(false);
             },
             "", ui::kRoundButton);
    auto& picker = panel.addComponent<PortraitLevelPicker>();
    const Vec2 size{240, 140};
    for (int i = 0; i < levelCount; ++i) {
        const Vec2 at{(static_cast<float>(i % 5) - 2.0f) * 270.0f, 250.0f - static_cast<float>(i / 5) * 165.0f};
        Button& b = uiButton(s, box, "PortraitLevel_" + std::to_string(i), std::to_string(i + 1), {ui::kCenter, ui::kCenter, at, size},
                             [m, panelRef, i] {
                                 if (SceneObject* p = panelRef.get()) p->setActive(false);
                                 if (MainMenuScript* script = m.get()) script->SelectPortraitModeLevel(i);
                             });
        b.defaultFocus = i == 0;
        Image& tick = uiPanel(s, b.sceneObject(), "Tick", {ui::kTopRight, ui::kTopRight, {-6, -6}, {50, 50}}, {0.2f, 0.8f, 0.3f, 1.0f}, "tick");
        tick.raycastTarget = false;
        picker.levels.push_back({&b, &lockOverlay(s, b.sceneObject(), size), &tick.sceneObject()});
    }
    panel.setActive(false);
}

void buildLevelScreen(Scene& s, const GameContent& content, MainMenuScript& menu) {
    Engine& e = s.engine();
    Ref<MainMenuScript> m(menu);
    SceneObject& c = screen(s, "LevelScreen", 0, false);
    menu.levelScreenCanvas = &c;
    auto& modes = c.addComponent<ModeSelection>();
    Ref<ModeSelection> sel(modes);
    modes._menuScript = &menu;
    // Clearing a level is what opens modes.
    modes.listener.Event = &e.assets().get<GameEvent>("onLevelClearEvent");
    uiFullPanel(s, c, "Dim", {0.0f, 0.0f, 0.0f, 0.45f});
    uiLabel(s, c, "Title", "SELECT MODE", 84, {ui::kTop, ui::kTop, {0, -40}, {1200, 110}}, kGold);
    uiButton(s, c, "BackButton", "Back", {ui::kBottomLeft, ui::kBottomLeft, {40, 40}, {300, 110}},
             callWith(m, &MainMenuScript::levelScreenOption, 1), "", ui::kRoundButton);

    const int levelCount = static_cast<int>(content.levels.size());
    const int career = firstLevelOfMode(content, ModeType::Career);
    const int hardParking = firstLevelOfMode(content, ModeType::HardParking);
    const ModeLayout layout[] = {
        {ModeType::EasyParking, "Easy Parking", 0, 0, false},
        {ModeType::Career, "Career", career, career, false},
        {ModeType::HardParking, "Hard Parking", hardParking, hardParking, false},
        {ModeType::InfiniteDrive, "Infinite Drive", kInfiniteDriveGateLevel, kInfiniteDriveGateLevel, false},
        {ModeType::FreeRoam, "Free Roam", kFreeRoamGateLevel, levelCount, true},
        {ModeType::Multiplayer, "Multiplayer", kNeverUnlocked, kNeverUnlocked, false},
    };
    const Vec2 modeSize{520, 280};
    // The pad's shoulder buttons page through the modes, and through the levels once their panel is open.
    auto& pager = c.addComponent<FocusPager>();
    for (size_t mi = 0; mi < std::size(layout); ++mi) {
        const ModeLayout& l = layout[mi];
        ModeSelection::ModeOpt opt;
        opt.modeType = l.type;
        opt.levelUnlockValue = l.gateLevel;
        opt.firstLevelOfMode = l.firstLevel;
        opt.unlockAllAtOnce = l.unlockAllAtOnce;
        const Vec2 at{(static_cast<float>(mi % 3) - 1.0f) * 570.0f, mi < 3 ? 150.0f : -190.0f};
        Button& mb = uiButton(s, c, std::string(toString(l.type)) + "Button", l.title, {ui::kCenter, ui::kCenter, at, modeSize},
                              callWith(sel, &ModeSelection::ModeButtonClick, static_cast<int>(mi)));
        mb.interactable = mi == 0;
        mb.defaultFocus = true; // the first open mode takes the focus
        opt.ModeButton = &mb;
        pager.pages.emplace_back(&mb);
        opt.modeLockObject = &lockOverlay(s, mb.sceneObject(), modeSize, l.gateLevel == kNeverUnlocked ? "Coming soon" : "");
        opt.modeLockObject->setActive(mi != 0);
        modes.ModesButtons.push_back(opt);
    }

    // The portrait game's button and grid belong with the mode buttons, under the level panel.
    buildPortraitPicker(s, c, menu, static_cast<int>(content.portraitLevels.size()));

    // The level panel, over the mode buttons and clear of the cash bar above it.
    Image& panelDim = uiFullPanel(s, c, "LevelPanel", kPanelBackdrop);
    SceneObject& panel = panelDim.sceneObject();
    modes.CampaignModePanel = &panel;
    SceneObject& box =
        uiPanel(s, panel, "Box", {ui::kBottom, ui::kBottom, {0, 30}, {1500, 780}}, kOpaquePanel, "panel").sceneObject();
    modes.ModeSelectionHeader = &uiLabel(s, box, "Header", "", 72, {ui::kTop, ui::kTop, {0, -20}, {1200, 100}}, kGold);
    uiButton(s, box, "BackButton", "Back", {ui::kBottom, ui::kBottom, {-380, 40}, {420, 110}},
             call(sel, &ModeSelection::BackButtonFunction), "", ui::kRoundButton);
    uiButton(s, box, "PlayButton", "Choose vehicle", {ui::kBottom, ui::kBottom, {380, 40}, {520, 110}},
             call(sel, &ModeSelection::PlayButtonFunction), "", kGreen);
    // One group of level buttons per playable mode, five to a row and two rows to a page.
    // After the levels: free roam, then the infinite drive's four environments.
    modes.levelButtons.resize(static_cast<size_t>(levelCount) + 5);
    const Vec2 buttonSize{265, 200};
    constexpr int kColumns = 5;
    for (size_t mi = 0; mi < std::size(layout); ++mi) {
        const ModeLayout& l = layout[mi];
        if (l.gateLevel == kNeverUnlocked) continue;
        SceneObject& group = s.createObject("Levels_" + std::string(toString(l.type)), &box);
        group.addComponent<RectTransform>().stretch();
        group.setActive(false);
        modes.ModesButtons[mi].modeLevelsObjects = &group;
        auto& pages = group.addComponent<LevelPages>();
        pages.perPage = kColumns * 2;
        Ref<LevelPages> pagesRef(pages);
        Button& previous = uiButton(s, group, "PreviousPage", "", {ui::kTopLeft, ui::kTopLeft, {40, -20}, {130, 100}},
                                    [pagesRef] { if (pagesRef) pagesRef->previousPage(); }, "left", ui::kRoundButton);
        previous.sceneObject().addComponent<KeyBinding>(std::vector<std::string>{"PageUp"}, false);
        Button& next = uiButton(s, group, "NextPage", "", {ui::kTopRight, ui::kTopRight, {-40, -20}, {130, 100}},
                                [pagesRef] { if (pagesRef) pagesRef->nextPage(); }, "right", ui::kRoundButton);
        next.sceneObject().addComponent<KeyBinding>(std::vector<std::string>{"PageDown"}, false);
        pages.previousArrow = &previous.sceneObject();
        pages.nextArrow = &next.sceneObject();
        pages.pageLabel = &uiLabel(s, group, "Page", "", 40, {ui::kTopRight, ui::kTopRight, {-190, -45}, {150, 50}});
        int k = 0; // the button's place in its group
        const auto add = [&](int index, const std::string& name, const std::string& mission) {
            const int onPage = k % pages.perPage;
            const Vec2 at{(static_cast<float>(onPage % kColumns) - 2.0f) * 285.0f, 150.0f - static_cast<float>(onPage / kColumns) * 230.0f};
            LevelButton& lb = levelButton(s, group, menu, index, k + 1, name, l.type, at, buttonSize, mission);
            modes.levelButtons[static_cast<size_t>(index)] = &lb;
            pages.buttons.emplace_back(lb);
            pager.pages.emplace_back(lb.theButton.get());
            ++k;
        };
        for (int i = 0; i < levelCount; ++i) {
            const LevelEntry& e = content.levels[static_cast<size_t>(i)];
            if (e.mode == l.type) add(i, e.name, e.mission);
        }
        if (l.type == ModeType::FreeRoam) add(levelCount, content.freeRoam.name, "none");
        if (l.type == ModeType::InfiniteDrive) {
            const std::pair<InfinteModeTracksType, const char*> envs[] = {{InfinteModeTracksType::Desert, "Desert"},
                                                                         {InfinteModeTracksType::Forest, "Forest"},
                                                                         {InfinteModeTracksType::City, "City"},
                                                                         {InfinteModeTracksType::Snow, "Snow"}};
            for (const auto& [track, name] : envs) {
                const int index = levelCount + 1 + static_cast<int>(track);
                add(index, name, "none");
                LevelButton& lb = *modes.levelButtons[static_cast<size_t>(index)];
                lb.ModeTracksType = track;
                // Open with their mode: no level key of their own, which a level added later would share.
                lb.alwaysUnlocked = true;
            }
        }
    }
    panel.setActive(false);
}

void buildVehicleScreen(Scene& s, MainMenuScript& menu) {
    Ref<MainMenuScript> m(menu);
    SceneObject& c = screen(s, "VehicleScreen", 0, false);
    menu.vehicleSelectionCanvas = &c;
    uiButton(s, c, "BackButton", "Back", {ui::kTopLeft, ui::kTopLeft, {30, -30}, {260, 110}},
             callWith(m, &MainMenuScript::carSelectionOptions, 0), "", ui::kRoundButton);
    menu.vehicleNameText = &uiLabel(s, c, "VehicleName", "", 84, {ui::kTop, ui::kTop, {0, -95}, {1000, 110}}); // below the banner
    Image& priceTag = uiPanel(s, c, "PriceTag", {ui::kTop, ui::kTop, {0, -225}, {460, 96}}, ui::kPanelColor, "panel");
    uiPanel(s, priceTag.sceneObject(), "CashIcon", {ui::kLeft, ui::kLeft, {24, 0}, {70, 70}}, kGold, "cash").raycastTarget =
        false;
    menu.vehiclePricePlaceHolder =
        &uiLabel(s, priceTag.sceneObject(), "Price", "", 60, {ui::kCenter, ui::kCenter, {40, 0}, {340, 90}}, kGold);
    // The shoulder buttons and Page Up / Page Down page through the vehicles.
    uiButton(s, c, "PreviousButton", "", {ui::kLeft, ui::kLeft, {40, 0}, {170, 170}},
             callWith(m, &MainMenuScript::carSelectionOptions, 2), "left", ui::kRoundButton)
        .sceneObject()
        .addComponent<KeyBinding>(std::vector<std::string>{"PageUp", "PadLeftshoulder"}, false);
    uiButton(s, c, "NextButton", "", {ui::kRight, ui::kRight, {-40, 0}, {170, 170}},
             callWith(m, &MainMenuScript::carSelectionOptions, 3), "right", ui::kRoundButton)
        .sceneObject()
        .addComponent<KeyBinding>(std::vector<std::string>{"PageDown", "PadRightshoulder"}, false);
    menu.buyButton = &uiButton(s, c, "BuyButton", "Buy", {ui::kBottomRight, ui::kBottomRight, {-40, 40}, {420, 140}}, [m] {
                          if (MainMenuScript* script = m.get()) {
                              script->buttonClick();
                              script->buyVehicle();
                          }
                      }).sceneObject();
    menu.buyButton->getComponent<Button>()->defaultFocus = true;
    menu.playGarageButton = &uiButton(s, c, "PlayButton", "Play", {ui::kBottomRight, ui::kBottomRight, {-40, 40}, {420, 140}},
                                      callWith(m, &MainMenuScript::carSelectionOptions, 1), "", kGreen)
                                 .sceneObject();
    menu.playGarageButton->getComponent<Button>()->defaultFocus = true;
    // Tapping the message puts it away.
    Button& message = uiButton(s, c, "Message", "", {ui::kBottom, ui::kBottom, {0, 210}, {1200, 130}},
                               call(m, &MainMenuScript::disappearMessage), "", ui::kRed);
    uiLabel(s, message.sceneObject(), "Text", "", 40, {ui::kCenter, ui::kCenter, {0, 0}, {1160, 120}});
    message.sceneObject().setActive(false);
    menu.displayMessageText = &message.sceneObject();
    menu.lessCashMessage = "Not enough cash! Clear levels to earn more.";
    menu.selectVehicleMessage = "Buy this vehicle before you drive it.";
}

/// The player's cash over every screen, with the rewarded video that pays more.
void buildCashBar(Scene& s, MainMenuScript& menu) {
    Ref<MainMenuScript> m(menu);
    SceneObject& c = uiCanvas(s, "CashBar", 5);
    Image& bar = uiPanel(s, c, "Cash", {ui::kTopRight, ui::kTopRight, {-30, -30}, {440, 100}}, ui::kPanelColor, "panel");
    uiPanel(s, bar.sceneObject(), "CashIcon", {ui::kLeft, ui::kLeft, {20, 0}, {70, 70}}, kGold, "cash").raycastTarget = false;
    Text& cash = uiLabel(s, bar.sceneObject(), "Amount", "0", 60, {ui::kRight, ui::kRight, {-24, 0}, {320, 90}}, kGold);
    cash.alignment = TextAnchor::MiddleRight;
    menu.cashPlaceHolder = &cash;
    uiButton(s, c, "FreeCashButton", "+ Free cash", {ui::kTopRight, ui::kTopRight, {-30, -150}, {360, 100}},
             call(m, &MainMenuScript::CallVideoAds), "", kGreen);
}

void buildNotices(Scene& s, MainMenuScript& menu) {
    SceneObject& offline = uiCanvas(s, "NoInternetCanvas", 30);
    Image& box = uiPanel(s, offline, "Box", {ui::kCenter, ui::kCenter, {0, 0}, {900, 150}}, ui::kRed, "panel");
    uiLabel(s, box.sceneObject(), "Text", "No internet connection", 60, {ui::kCenter, ui::kCenter, {0, 0}, {880, 140}});
    offline.setActive(false);
    menu.NoInternetCanvas = &offline;

    SceneObject& loading = screen(s, "LoadingScreen", 40, false);
    Image& back = uiFullPanel(s, loading, "Background", {0.06f, 0.08f, 0.12f, 1.0f});
    uiLabel(s, back.sceneObject(), "Title", "HEAVY HAUL", 120, {ui::kCenter, ui::kCenter, {0, 80}, {1400, 160}}, kGold);
    uiLabel(s, back.sceneObject(), "Loading", "Loading...", 56, {ui::kCenter, ui::kCenter, {0, -60}, {800, 80}});
    menu.loadingScrenCanvas = &loading;
}

} // namespace

void buildMenuScene(Scene& s, const GameContent& content) {
    Engine& e = s.engine();
    Assets& a = e.assets();

    // Analytics first, so the menu's own start already finds the service running.
    SceneObject& telemetry = s.createObject("Telemetry");
    telemetry.addComponent<InitTelemetry>();
    telemetry.addComponent<PlayservicesChecker>();
    auto& remote = s.createObject("RemoteConfig").addComponent<RemoteConfigController>();
    remote.stringValuesRC = {&a.get<StringValue>("SocialPageUrl"), &a.get<StringValue>("SharePageUrl"),
                             &a.get<StringValue>("StorePageUrl")};
    remote.floatValuesRC = {&a.get<FloatValue>("PriceMultiple")};
    if (!a.find<IntValue>("RewardedAdMultiple")) a.get<IntValue>("RewardedAdMultiple").SetValue(2000);
    remote.intValuesRC = {&a.get<IntValue>("RewardedAdMultiple"), &modeUnlockLevel(e, content, ModeType::Career),
                          &modeUnlockLevel(e, content, ModeType::HardParking)};
    remote.onRemoteConfigDownload = &a.get<GameEvent>("onRemoteConfigDownload");
    // What the server may set: prices from a tenth to ten times, a reward an int holds with room to
    // spare, modes opening at a level the game has.
    remote.valueRanges = {{"PriceMultiple", {0.1, 10.0}}, {"RewardedAdMultiple", {1.0, 1000000.0}}};
    for (const ModeType mode : {ModeType::Career, ModeType::HardParking})
        remote.valueRanges[modeUnlockLevel(e, content, mode).name] = {1.0, static_cast<double>(content.levels.size())};

    // The ad manager starts with the menu and stays for the run.
    buildAdsManager(s, content);
    // The device tier's quality (a weak device draws no shadows) from the first screen on.
    s.createObject("Optimizations").addComponent<OptimizationsANR>();

    SceneObject& menuObj = s.createObject("MainMenu");
    auto& menu = menuObj.addComponent<MainMenuScript>();
    auto& clicks = menuObj.addComponent<AudioSource>();
    clicks.playOnAwake = false;
    menu.click = gameClip(a, GameClips::kButtonClick);
    auto& music = s.createObject("Music", &menuObj).addComponent<AudioSource>();
    music.clip = gameClip(a, GameClips::kBackgroundMusic);
    music.loop = true;
    music.volume = 0.45f;
    music.playOnAwake = PrefsManager::GetBool("Music", true);
    menu.bgMusic = &music;
    menu.socialPageUrl = &a.get<StringValue>("SocialPageUrl");
    menu.sharePageUrl = &a.get<StringValue>("SharePageUrl");
    menu.storePageUrl = &a.get<StringValue>("StorePageUrl");

    auto& db = s.createObject("Garage").addComponent<VehicleDatabase>();
    menu.database = &db;
    for (const LevelEntry& l : content.levels) {
        std::vector<int> able;
        for (size_t v = 0; v < content.vehicles.size(); ++v)
            if (l.playableWith(content.vehicles[v].id)) able.push_back(static_cast<int>(v));
        menu.vehiclesOfLevel.push_back(able.size() == content.vehicles.size() ? std::vector<int>{} : able);
    }
    buildShowroom(s, content, db);

    buildPlayScreen(s, menu);
    buildSettingsScreen(s, menu);
    buildLevelScreen(s, content, menu);
    buildVehicleScreen(s, menu);
    buildCashBar(s, menu);
    buildNotices(s, menu);
}

} // namespace hh
