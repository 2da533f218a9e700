// Adding the bot that plays a level: the route driver, and the mission's own bot when the level has one.
#pragma once

#include "scenes/content.h"

#include <memory>

namespace hh {

class BotDriver;
class Engine;
class SceneObject;

/// The bot for the level the menu's choice names (selected level, or free roam), on an object that
/// survives scene loads.
BotDriver& addLevelBot(Engine& engine, const std::shared_ptr<const GameContent>& content);

/// Adds the bot of the level's mission to `botObject` (nothing for a level without one).
void addMissionBot(SceneObject& botObject, const LevelEntry& level, const std::shared_ptr<const GameContent>& content);

} // namespace hh
