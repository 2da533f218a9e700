/*
 * Works out which level opens a mode, keeps that number in a named value asset, and builds the
 * hidden notice that uses it. The notice gets one entry per unlockable mode, the controller's
 * level-clear event to listen to, and two buttons that call back into it. The entries point at the
 * shared assets rather than holding copies, so a number changed later is the one they refer to.
 */
#include "scenes/mode_unlock_notice.h"

#include "events/value_assets.h"
#include "gameplay/game_controller_script.h"
#include "menu/unlocked_mode.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/ui_kit.h"

namespace hh {

int firstLevelOfMode(const GameContent& content, ModeType mode) {
    for (size_t i = 0; i < content.levels.size(); ++i) {
        if (content.levels[i].mode == mode) return static_cast<int>(i);
    }
    return -1;
}

// The asset is found by name, and the computed number is written only when it did not exist yet.
// If a mode starts at index 10, the value is 10, meaning the level at index 9. A mode without
// levels stores -1.
IntValue& modeUnlockLevel(Engine& engine, const GameContent& content, ModeType mode) {
    const std::string name = std::string(toString(mode)) + "UnlockLevel";
    if (IntValue* known = engine.assets().find<IntValue>(name)) return *known;
    IntValue& v = engine.assets().get<IntValue>(name);
    // Clearing the level at index first - 1, whose 1-based number is `first`, unlocks the first level.
    v.SetValue(firstLevelOfMode(content, mode));
    return v;
}

UnlockedMode& buildModeUnlockNotice(Scene& s, GameControllerScript& gc, const GameContent& content) {
    Engine& e = s.engine();
    // Above the level-clear dialogue it follows, below the loading screen.
    SceneObject& canvasObj = uiCanvas(s, "ModeUnlockedNotice", 15);
    auto& notice = canvasObj.addComponent<UnlockedMode>();
    // Only the canvas is switched off; the object itself stays active with its notice component.
    canvasObj.getComponent<Canvas>()->setEnabled(false);
    notice.listener.Event = gc.onLevelClearEvent;
    notice.gameController = &gc;
    // The dialogue has to be set on the controller before this runs, otherwise the notice has
    // nothing to cover.
    if (SceneObject* under = gc.levelClearDialogue.get()) notice.coveredDialogue = &under->addComponent<CanvasGroup>();
    for (const ModeType mode : {ModeType::Career, ModeType::HardParking}) {
        UnlockedMode::UnlockingModeProps props;
        props.modeType = mode;
        props.modeSprite = "star";
        props.levelIndex = firstLevelOfMode(content, mode);
        props.modeUnlockIntValues = &modeUnlockLevel(e, content, mode);
        // A mode without levels gets no entry, though its value asset has been created by then.
        if (props.levelIndex >= 0) notice.allModesUnlocking.push_back(props);
    }

    Image& dim = uiFullPanel(s, canvasObj, "Dim", {0.0f, 0.0f, 0.0f, 0.6f});
    Image& box = uiPanel(s, dim.sceneObject(), "Box", {ui::kCenter, ui::kCenter, {0, 0}, {1500, 700}}, ui::kPanelColor, "panel");
    SceneObject& b = box.sceneObject();
    uiLabel(s, b, "Title", "NEW MODE UNLOCKED!", 72, {ui::kTop, ui::kTop, {0, -30}, {1500, 100}}, {1.0f, 0.82f, 0.2f, 1.0f});
    Image& picture = uiPanel(s, b, "ModeImage", {ui::kTop, ui::kTop, {0, -150}, {180, 180}}, {1.0f, 0.82f, 0.2f, 1.0f}, "star");
    picture.raycastTarget = false;
    notice.modeImage = &picture;
    notice.modeUnlockText = &uiLabel(s, b, "Message", "", 32, {ui::kCenter, ui::kCenter, {0, -70}, {1440, 150}});

    // The buttons hold a checked reference instead of a pointer, so a click after the notice is
    // gone does nothing.
    Ref<UnlockedMode> noticeRef(notice);
    uiButton(s, b, "KeepPlayingButton", "Keep playing", {ui::kBottom, ui::kBottom, {-290, 50}, {520, 120}}, [noticeRef] {
        if (UnlockedMode* n = noticeRef.get()) n->KeepPlaying();
    });
    uiButton(s, b, "TryModeButton", "Try the new mode", {ui::kBottom, ui::kBottom, {290, 50}, {520, 120}},
             [noticeRef] {
                 if (UnlockedMode* n = noticeRef.get()) n->GoToLevel();
             },
             "", {0.3f, 0.7f, 0.35f, 1.0f});
    return notice;
}

} // namespace hh
