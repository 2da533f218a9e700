/*
 * Runs the mode screen: it opens modes and their levels from saved progress, shows one mode's
 * levels in a panel, and decides which level Play starts. CheckStatusOfModes refreshes the locks
 * at the start and after each event, and writes newly earned unlocks back to the store.
 * ModeButtonClick makes one level group active; Play later reads that group back through shownMode
 * and presses the button levelToPlay returns. A level's number is also its index in levelButtons,
 * so the order of that list has to match the buttons' own level numbers.
 */
#include "menu/mode_selection.h"

#include "menu/level_button.h"
#include "menu/main_menu_script.h"
#include "platform/core/engine.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "progress/prefs_manager.h"

namespace hh {

namespace {
void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get()) s->setActive(on);
}
} // namespace

void ModeSelection::start() {
    CheckStatusOfModes();
    const int saved = PrefsManager::GetSelectedLevel();
    // A saved level that is no button of this screen (-1 before anything was chosen) has nothing to pulse.
    if (saved >= 0 && saved < static_cast<int>(levelButtons.size())) {
        if (LevelButton* b = levelButtons[static_cast<size_t>(saved)].get()) selectedLevel = &b->sceneObject();
    }
    if (SceneObject* o = selectedLevel.get()) {
        // Taken before the pulse starts, since the tween changes the scale and pulseLevel needs
        // the resting value to put back.
        m_levelScale = o->transform().localScale();
        pulse(*o);
    }
    if (SceneObject* o = selectedMode.get()) pulse(*o);
}

void ModeSelection::pulseLevel(LevelButton* level) {
    SceneObject* next = level ? &level->sceneObject() : nullptr;
    SceneObject* current = selectedLevel.get();
    // The level already pulsing is left alone, so its tween is neither restarted nor doubled.
    if (next == current) return;
    if (current) {
        if (TweenSystem* t = engine().findSystem<TweenSystem>()) t->killAll(current->transform());
        // The tween can be stopped at any point of its swing. Without this the button would keep
        // that size, and a later pulse would record it as the resting scale.
        current->transform().setLocalScale(m_levelScale);
    }
    selectedLevel = next;
    if (!next) return;
    m_levelScale = next->transform().localScale();
    pulse(*next);
}

void ModeSelection::pulse(SceneObject& o) {
    TweenSystem* t = engine().findSystem<TweenSystem>();
    if (!t) return;
    t->scale(o.transform(), 0.75f, 1.0f).from().setEase(Ease::InOutQuad).setLoops(-1, LoopType::Yoyo);
}

void ModeSelection::OnEventRaised() {
    GameEventListenerMB::OnEventRaised();
    CheckStatusOfModes();
}

void ModeSelection::CheckStatusOfModes() {
    if (!PrefsManager::store().hasKey(PrefsManager::modeUnlockedKey(0))) {
        PrefsManager::SetModeUnlock(0);
        PrefsManager::SetLevelUnlock(0);
    }
    for (size_t m = 0; m < ModesButtons.size(); ++m) {
        const ModeOpt& mode = ModesButtons[m];
        const bool open = ModeUnlocked(static_cast<int>(m));
        if (Button* b = mode.ModeButton.get()) {
            b->interactable = open;
            // Each later open mode replaces the one before, so the last open mode in the list is
            // the one start() pulses.
            if (open) selectedMode = &b->sceneObject();
        }
        show(mode.modeLockObject, !open);
    }
    // The first mode stays pressable whatever the store says.
    if (!ModesButtons.empty()) {
        if (Button* b = ModesButtons.front().ModeButton.get()) b->interactable = true;
        show(ModesButtons.front().modeLockObject, false);
    }
}

// More than a query: an open mode also gets its levels unlocked on every call, and a mode opened
// by reaching levelUnlockValue is stored as unlocked, so later calls take the first branch.
bool ModeSelection::ModeUnlocked(int modeNo) {
    if (modeNo < 0 || modeNo >= static_cast<int>(ModesButtons.size())) return false;
    const ModeOpt& mode = ModesButtons[static_cast<size_t>(modeNo)];
    if (PrefsManager::GetBool(PrefsManager::modeUnlockedKey(modeNo))) {
        unlockLevelsOf(mode);
        return true;
    }
    if (PrefsManager::GetLevelUnlocked(mode.levelUnlockValue)) {
        unlockLevelsOf(mode);
        PrefsManager::SetModeUnlock(modeNo);
        return true;
    }
    return false;
}

void ModeSelection::unlockLevelsOf(const ModeOpt& mode) {
    if (!mode.unlockAllAtOnce) {
        PrefsManager::SetLevelUnlock(mode.firstLevelOfMode);
        return;
    }
    // Here the position in the list is what gets stored as the unlocked level number.
    for (size_t i = 0; i < levelButtons.size(); ++i) {
        const LevelButton* b = levelButtons[i].get();
        if (b && b->modeType == mode.modeType) PrefsManager::SetLevelUnlock(static_cast<int>(i));
    }
}

void ModeSelection::ModeButtonClick(int ModeIndex) {
    show(CampaignModePanel, true);
    if (ModeIndex == -1) {
        if (Text* h = ModeSelectionHeader.get()) h->text = "Portrait Parking";
    } else if (ModeIndex >= 0 && ModeIndex < static_cast<int>(ModesButtons.size())) {
        // Leaves at most one group active, which shownMode relies on to tell the mode on show.
        for (size_t m = 0; m < ModesButtons.size(); ++m)
            show(ModesButtons[m].modeLevelsObjects, static_cast<int>(m) == ModeIndex);
        if (Text* h = ModeSelectionHeader.get())
            h->text = std::string(displayName(ModesButtons[static_cast<size_t>(ModeIndex)].modeType));
        // The level Play would start is the one that pulses in the panel.
        pulseLevel(levelToPlay(ModeIndex));
    }
    if (MainMenuScript* menu = _menuScript.get()) menu->buttonClick();
}

int ModeSelection::shownMode() const {
    for (size_t m = 0; m < ModesButtons.size(); ++m) {
        const SceneObject* group = ModesButtons[m].modeLevelsObjects.get();
        if (group && group->activeSelf()) return static_cast<int>(m);
    }
    // With no group active, Play falls back to the first mode.
    return 0;
}

LevelButton* ModeSelection::highestUnlockedLevelOf(int modeNo) const {
    if (modeNo < 0 || modeNo >= static_cast<int>(ModesButtons.size())) return nullptr;
    const ModeType type = ModesButtons[static_cast<size_t>(modeNo)].modeType;
    // Searched from the back, so the first match is the mode's highest open level.
    for (auto it = levelButtons.rbegin(); it != levelButtons.rend(); ++it) {
        LevelButton* b = it->get();
        if (b && b->modeType == type && b->unlocked()) return b;
    }
    return nullptr;
}

// Turns a remembered level number into a button only if it is in range, of the given mode and
// unlocked. This also absorbs the -1 that the menu's selectedLevel holds when no level has been
// cleared.
LevelButton* ModeSelection::openLevelOf(int levelNo, ModeType type) const {
    if (levelNo < 0 || levelNo >= static_cast<int>(levelButtons.size())) return nullptr;
    LevelButton* b = levelButtons[static_cast<size_t>(levelNo)].get();
    return b && b->modeType == type && b->unlocked() ? b : nullptr;
}

// Tries the menu's current choice, then the saved level, then the mode's highest open level. If
// the menu holds level 12 from another mode, openLevelOf rejects it and the saved level is tried
// next. The result is null when the mode has no open level, and Play then does nothing.
LevelButton* ModeSelection::levelToPlay(int modeNo) const {
    if (modeNo < 0 || modeNo >= static_cast<int>(ModesButtons.size())) return nullptr;
    const ModeType type = ModesButtons[static_cast<size_t>(modeNo)].modeType;
    if (const MainMenuScript* menu = _menuScript.get()) {
        if (LevelButton* b = openLevelOf(menu->selectedLevel, type)) return b;
    }
    // The level last played, when there is one (a missing key reads as level 0, which nobody chose).
    if (PrefsManager::store().hasKey("SelectedLevel")) {
        if (LevelButton* b = openLevelOf(PrefsManager::GetSelectedLevel(), type)) return b;
    }
    return highestUnlockedLevelOf(modeNo);
}

void ModeSelection::PlayButtonFunction() {
    // A level chosen in another mode (pressed, then Back twice) is not this panel's: Play starts the
    // level of the mode on show, exactly as if its button had been pressed, so that the mode's flags
    // are stored with it.
    if (LevelButton* b = levelToPlay(shownMode())) b->LevelClicked();
}

void ModeSelection::BackButtonFunction() { show(CampaignModePanel, false); }

} // namespace hh
