// The gameplay scene's notice that clearing a level has opened a new mode, offering to keep playing
// or to try the new mode at once. It hears the level-cleared event.
#pragma once

#include "events/game_event_listener_mb.h"
#include "events/value_assets.h"
#include "platform/core/object.h"
#include "progress/game_types.h"

#include <string>
#include <vector>

namespace hh {

class CanvasGroup;
class GameControllerScript;
class Image;
class Text;

class UnlockedMode : public GameEventListenerMB {
public:
    struct UnlockingModeProps {
        ModeType modeType = ModeType::EasyParking;
        std::string modeSprite;
        /// Unlocked with the mode, and played by the notice's button for trying the mode.
        int levelIndex = 0;
        /// The 1-based number of the level whose clearing opens the mode.
        Ref<IntValue> modeUnlockIntValues;
    };

    Ref<GameControllerScript> gameController;
    /// Tried in order; every entry that matches is shown, so the last of them stays up.
    std::vector<UnlockingModeProps> allModesUnlocking;
    UnlockingModeProps selectedProps;
    Ref<Text> modeUnlockText;
    Ref<Image> modeImage;
    bool isInfinite = false;
    /// The dialogue the notice sits over: while the notice is up its keys do nothing (a finger cannot
    /// reach it either).
    Ref<CanvasGroup> coveredDialogue;

    void OnEventRaised() override;
    void InitiateUnlockMode(const UnlockingModeProps& props);
    /// Bound to the notice's button for trying the new mode.
    void GoToLevel();
    /// Bound to the notice's button for going on: puts the notice away.
    void KeepPlaying();
};

} // namespace hh
