// The first-run tutorial over the gameplay heads-up display (the first career and the first parking
// level only): the hand, its message box and the three steps.
#pragma once

namespace hh {

class Scene;
struct GameContent;

/// Adds the tutorial when the level about to be played is the first of its mode (career or easy
/// parking) and the player has not done it yet. Call after the heads-up display is built.
void buildFirstRunTutorial(Scene& scene, const GameContent& content);

/// Whether the level is the first career level or the first parking level of the list.
bool isTutorialLevel(const GameContent& content, int level);

} // namespace hh
