/*
 * Carries one play of the portrait scene from setup to exit. awake reads the stored level and
 * vehicle, start switches on the matching objects, and the first call to LevelComplete or
 * LevelFailed settles the result. gameOver is the latch: it refuses a second ending and any new
 * pause while a delayed routine brings up the end panel. The methods that leave the scene set the
 * time scale back to 1, and the choice of the next level travels through the preference store.
 */
#include "portrait/portrait_parking_levels_manager.h"

#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "portrait/portrait_areas.h"
#include "portrait/portrait_level_picker.h"
#include "progress/game_types.h"
#include "progress/ppm_ad_caller.h"
#include "progress/prefs_manager.h"

#include <algorithm>

namespace hh {

namespace {

void setActive(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* obj = o.get()) obj->setActive(on);
}

/// `index` when the list has an entry there, else 0 (with an error naming what was asked for).
int checkedIndex(Engine& e, int index, size_t count, const char* what) {
    if (index >= 0 && static_cast<size_t>(index) < count) return index;
    // An empty list also yields 0, without an error, so callers must check for emptiness before
    // indexing, as start does.
    if (count > 0) e.log().errorf("Portrait parking: there is no {} {} ({} in the scene); playing {} 0", what, index, count, what);
    return 0;
}

} // namespace

PortraitParkingLevelsManager::PortraitParkingLevelsManager() {
    registerMethod("ContinueGame", [this] { ContinueGame(); });
    registerMethod("RestartGame", [this] { RestartGame(); });
    registerMethod("GoToMainMenu", [this] { GoToMainMenu(); });
    registerMethod("PauseGame", [this] { PauseGame(); });
    registerMethod("ResumeGame", [this] { ResumeGame(); });
}

int PortraitParkingLevelsManager::areaFor(int level) { return portraitAreaForLevel(level); }

void PortraitParkingLevelsManager::awake() {
    engine().time().setTimeScale(1.0f);
    if (Device* d = engine().findSystem<Device>()) d->setOrientation(ScreenOrientation::Portrait);
    PreferenceStore& store = PrefsManager::store();
    if (!store.hasKey("CurrentPortraitLevel")) store.setInt("CurrentPortraitLevel", 0);
    currentVehicle = store.getInt("SelectedVehicle");
    currentLevel = store.getInt("CurrentPortraitLevel");
    // The offset lets 0 mean "off": debugLevel 1 plays level 0. The override is not written to the
    // store, and start still checks its range.
    if (debugLevel > 0) currentLevel = debugLevel - 1;
    if (debugVehicle > 0) currentVehicle = debugVehicle - 1;
    if (!store.hasKey("Vibrations")) {
        // With nothing stored yet, vibrations start out on, and the choice is saved so later runs
        // find the key.
        store.setInt("Vibrations", 1);
        setActive(vibrationsOnImage, true);
    } else {
        setActive(vibrationsOnImage, store.getInt("Vibrations") == 1);
    }
}

void PortraitParkingLevelsManager::start() {
    // Everything goes off first, so only the chosen area, course and vehicle end up active,
    // whatever state the scene was saved in.
    for (const auto& a : areas) setActive(a, false);
    for (const auto& l : levels) setActive(l, false);
    for (const auto& v : vehicles) setActive(v, false);
    // A stored choice the scene cannot play (an old or damaged save) falls back to the first.
    currentLevel = checkedIndex(engine(), currentLevel, levels.size(), "level");
    currentVehicle = checkedIndex(engine(), currentVehicle, vehicles.size(), "vehicle");

    if (!vehicles.empty()) {
        if (SceneObject* v = vehicles[static_cast<size_t>(currentVehicle)].get()) {
            v->setActive(true);
            m_vehicle = v->getComponent<VehicleController>();
        }
    }
    const int area = areaFor(currentLevel);
    if (static_cast<size_t>(area) < areas.size()) setActive(areas[static_cast<size_t>(area)], true);
    if (!levels.empty()) setActive(levels[static_cast<size_t>(currentLevel)], true);
    if (VehicleController* v = m_vehicle.get()) {
        v->semiAutomaticGear = true;
        // A level without a start position is allowed; the vehicle then keeps the pose it has in
        // the scene.
        if (static_cast<size_t>(currentLevel) < levelStartPositions.size()) {
            if (Transform* at = levelStartPositions[static_cast<size_t>(currentLevel)].get()) {
                v->transform().setPosition(at->position());
                v->transform().setRotation(at->rotation());
            }
        }
        // Comes after the move to the start pose; the follow camera gets its vehicle from this
        // registry.
        VehicleRegistry::of(engine()).registerPlayerVehicle(*v, true, true);
    }
}

// Ends the level as won, unless it has already ended either way, so a win cannot follow a loss.
void PortraitParkingLevelsManager::LevelComplete() {
    if (gameOver) return;
    gameOver = true;
    m_outcome = 1;
    // The furthest level reached stays open: replaying an early level does not lock the later ones.
    const int levelCount = static_cast<int>(levels.size());
    PreferenceStore& store = PrefsManager::store();
    store.setInt(PortraitLevelPicker::completedKey(currentLevel), 1); // the menu's tick
    // The last level has nothing after it to open. With 20 levels, finishing 18 stores 19 and
    // finishing 19 stores nothing here; replaying level 3 with 10 stored keeps 10.
    if (currentLevel <= levelCount - 2) {
        store.setInt("PortraitLevelsUnlocked", std::max(store.getInt("PortraitLevelsUnlocked"), currentLevel + 1));
    }
    setActive(pauseButton, false);
    startRoutine(showPanelAfter(3.0, successPanel));
}

// Ends the level as lost. Nothing is written to the store, so open levels and ticks stay as they
// were.
void PortraitParkingLevelsManager::LevelFailed() {
    if (gameOver) return;
    gameOver = true;
    m_outcome = -1;
    setActive(pauseButton, false);
    startRoutine(showPanelAfter(2.0, failPanel));
}

// The panel is taken by value, so the coroutine holds its own Ref across the wait.
Routine PortraitParkingLevelsManager::showPanelAfter(double realSeconds, Ref<SceneObject> panel) {
    // Real time: the panel comes even while the game is paused.
    co_await waitForSecondsRealtime(realSeconds);
    // Closes a pause panel that is still open, so it does not overlap the end panel.
    setActive(pausePanel, false);
    setActive(panel, true);
}

void PortraitParkingLevelsManager::ContinueGame() {
    const int next = currentLevel + 1;
    // Requested before the load, because on the next-level path loadScene ends this scene.
    requestInterstitial();
    engine().time().setTimeScale(1.0f);
    if (next < static_cast<int>(levels.size())) {
        // Must be stored before the load: awake in the new scene reads this key to pick its level.
        PrefsManager::store().setInt("CurrentPortraitLevel", next);
        setActive(loadingScreen, true);
        engine().scenes().loadScene(MTS::PORTRAIT_INDEX);
        return; // this scene is gone
    }
    // Reached after the last level: with 20 levels, 19 + 1 is out of range, so play returns to the
    // menu and the stored level stays unchanged.
    engine().scenes().loadSceneAsync(MTS::MAINMENU_INDEX);
    setActive(loadingScreen, true);
}

// The stored level is left alone, so the reloaded scene reads the same one again.
void PortraitParkingLevelsManager::RestartGame() {
    engine().time().setTimeScale(1.0f);
    engine().scenes().loadSceneAsync(MTS::PORTRAIT_INDEX);
    setActive(loadingScreen, true);
    requestInterstitial();
}

void PortraitParkingLevelsManager::GoToMainMenu() {
    engine().time().setTimeScale(1.0f);
    engine().scenes().loadSceneAsync(MTS::MAINMENU_INDEX);
    setActive(loadingScreen, true);
    requestInterstitial();
}

void PortraitParkingLevelsManager::PauseGame() {
    if (gameOver) return; // the end panels are on their way; pausing now would hide them
    setActive(pausePanel, true);
    engine().time().setTimeScale(0.0f);
}

void PortraitParkingLevelsManager::ResumeGame() {
    engine().time().setTimeScale(1.0f);
    setActive(pausePanel, false);
}

void PortraitParkingLevelsManager::ToggleVibrations() {
    SceneObject* mark = vibrationsOnImage.get();
    // When there is a mark, its visible state is what gets flipped, and the store then follows it.
    // Without one the stored value is flipped, and anything but 1 counts as off.
    const bool on = mark ? !mark->activeSelf() : PrefsManager::store().getInt("Vibrations") != 1;
    if (mark) mark->setActive(on);
    PrefsManager::store().setInt("Vibrations", on ? 1 : 0);
}

void PortraitParkingLevelsManager::requestInterstitial() {
    PPMAdCaller::SetAdCall(AdType::Interstitial, AdLocation::LevelClear, true);
}

} // namespace hh
