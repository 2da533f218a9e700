/*
 * Compares the level just played with the gate of each mode when the event is raised; a match
 * stores the unlocks and puts up the notice. The player then leaves by KeepPlaying, which gives
 * the dialogue underneath its input back, or by GoToLevel, which uses the entry kept in
 * selectedProps. The unlocks are stored before that choice, so they hold either way.
 */
#include "menu/unlocked_mode.h"

#include "gameplay/game_controller_script.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/prefs_manager.h"

namespace hh {

void UnlockedMode::OnEventRaised() {
    GameEventListenerMB::OnEventRaised();
    // The selected level counts from 0 and the gates from 1: selected level 9 matches a gate of
    // 10.
    const int clearedNumber = PrefsManager::GetSelectedLevel() + 1;
    for (const UnlockingModeProps& props : allModesUnlocking) {
        const IntValue* gate = props.modeUnlockIntValues.get();
        if (gate && gate->GetValue() == clearedNumber) InitiateUnlockMode(props);
    }
}

void UnlockedMode::InitiateUnlockMode(const UnlockingModeProps& props) {
    if (Image* img = modeImage.get()) img->sprite = props.modeSprite;
    if (Text* t = modeUnlockText.get()) {
        t->text = "You have Unlocked " + std::string(toString(props.modeType)) +
                  " Mode.\nDo you want to continue playing the current mode or try the new one? ";
    }
    // Kept for GoToLevel, which runs later, on a button press, and has no entry passed to it.
    selectedProps = props;
    PrefsManager::SetLevelUnlock(props.levelIndex);
    PrefsManager::SetModeUnlock(static_cast<int>(props.modeType));
    if (Canvas* notice = getComponent<Canvas>()) notice->setEnabled(true);
    if (CanvasGroup* under = coveredDialogue.get()) under->interactable = false;
    isInfinite = props.modeType == ModeType::InfiniteDrive;
}

void UnlockedMode::KeepPlaying() {
    if (Canvas* notice = getComponent<Canvas>()) notice->setEnabled(false);
    if (CanvasGroup* under = coveredDialogue.get()) under->interactable = true;
}

void UnlockedMode::GoToLevel() {
    GameControllerScript* gc = gameController.get();
    if (!gc) return;
    if (isInfinite) gc->GoToLevel(3, true);
    else gc->GoToLevel(selectedProps.levelIndex);
}

} // namespace hh
