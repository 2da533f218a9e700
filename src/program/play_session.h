// What a run of the game starts with: the choice the menu would store for `--level`, `--vehicle` and
// `--free-roam`, the first scene, and the bot driver when `--autoplay` asks for it. Shared by the
// headless autoplay and the window.
#pragma once

#include "program/options.h"
#include "scenes/content.h"

#include <memory>

namespace hh {

class Engine;

/// Checks --level and --vehicle against the content; an empty string when they are fine, else the
/// one-line complaint.
std::string checkChoice(const ProgramOptions& options, const GameContent& content);
/// The vehicle a level is played with when the options name none: the first of the garage that can play it.
int firstVehicleFor(const ProgramOptions& options, const GameContent& content);
/// Stores the choice, loads the scene the options ask for, and adds the bot when asked.
void startSession(Engine& engine, const ProgramOptions& options, const std::shared_ptr<const GameContent>& content);

} // namespace hh
