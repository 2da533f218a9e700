// One level's button on the level screen: locked or pressable from the saved progress, ticked once
// cleared, and choosing its level (and its mode's flags) when pressed.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "progress/game_types.h"

#include <string>

namespace hh {

class Button;
class Image;
class MainMenuScript;

class LevelButton : public Component {
public:
    Ref<Image> tickImage;
    /// The level's number: its index in the gameplay scene's level list.
    int buildIndexOfLevel = 0;
    Ref<Button> theButton;
    Ref<Image> lockImage;
    Ref<MainMenuScript> _menuScript;
    ModeType modeType = ModeType::EasyParking;
    /// Where an infinite-drive level is driven.
    InfinteModeTracksType ModeTracksType = InfinteModeTracksType::Desert;
    /// Pressable whatever the saved progress says.
    bool alwaysUnlocked = false;

    void onEnable() override { UpdateLocks(); }

    void UpdateLocks();
    void LevelClicked();
    bool unlocked() const;
};

/// The interface picture that marks a level of this mission kind on its button; empty for "none" and
/// for kinds without one.
std::string missionIconSprite(const std::string& mission);

} // namespace hh
