// The level screen's mode buttons and its panel of level buttons: which modes are open follows from
// the saved progress, and opening a mode unlocks its first level or all of its levels.
#pragma once

#include "events/game_event_listener_mb.h"
#include "platform/core/math.h"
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
    /// The button of the last open mode, and of the level shown as chosen (the saved one at start, then
    /// the one the panel's Play would start in the mode on show); both pulse.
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
    /// The level the panel's Play starts in mode `modeNo`, the one shown as chosen there: the level
    /// last chosen on this screen, else the one last played, when it is an open level of that mode;
    /// else the furthest open level of the mode. Null when the mode has no open level.
    LevelButton* levelToPlay(int modeNo) const;

private:
    void unlockLevelsOf(const ModeOpt& mode);
    void pulse(SceneObject& o);
    /// Moves the chosen-level pulse to `level` (or stops it when null).
    void pulseLevel(LevelButton* level);
    LevelButton* openLevelOf(int levelNo, ModeType type) const;
    LevelButton* highestUnlockedLevelOf(int modeNo) const;

    /// The pulsing level button's own scale, given back when the pulse moves on.
    Vec3 m_levelScale{1.0f};
};

} // namespace hh
