// The level screen's mode buttons and its panel of level buttons: which modes are open follows from
// the saved progress, and opening a mode unlocks its first level or all of its levels.
#pragma once

#include "events/game_event_listener_mb.h"
#include "platform/core/object.h"
#include "progress/game_types.h"

#include <vector>

namespace hh {

class Button;
class LevelButton;
class MainMenuScript;
class Text;

class ModeSelection : public GameEventListenerMB {
public:
    struct ModeOpt {
        Ref<Button> ModeButton;
        /// This mode's group of level buttons inside the level panel.
        Ref<SceneObject> modeLevelsObjects;
        /// Covers the mode's button while it is locked.
        Ref<SceneObject> modeLockObject;
        /// Unlocked when the mode opens (unless unlockAllAtOnce).
        int firstLevelOfMode = 0;
        /// The mode opens once this level is unlocked.
        int levelUnlockValue = 0;
        /// Opening the mode unlocks every level whose button belongs to it.
        bool unlockAllAtOnce = false;
        ModeType modeType = ModeType::EasyParking;
    };

    Ref<MainMenuScript> _menuScript;
    /// In mode-number order: the entry at position m is the mode of ModeType m.
    std::vector<ModeOpt> ModesButtons;
    /// In level-number order.
    std::vector<Ref<LevelButton>> levelButtons;
    Ref<Text> ModeSelectionHeader;
    Ref<SceneObject> CampaignModePanel;
    /// The button of the last open mode, and of the saved selected level; both pulse.
    Ref<SceneObject> selectedMode;
    Ref<SceneObject> selectedLevel;

    void start() override;
    void OnEventRaised() override;

    /// Opens the level panel on a mode's levels; -1 is the portrait parking button.
    void ModeButtonClick(int ModeIndex);
    void PlayButtonFunction();
    void BackButtonFunction();
    /// Whether mode `modeNo` is open; stores the mode and its levels as unlocked when it is.
    bool ModeUnlocked(int modeNo);
    void CheckStatusOfModes();

    /// The mode whose level group is showing in the panel, else mode 0.
    int shownMode() const;

private:
    void unlockLevelsOf(const ModeOpt& mode);
    void pulse(SceneObject& o);
    LevelButton* highestUnlockedLevelOf(int modeNo) const;
};

} // namespace hh
