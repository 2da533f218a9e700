// Registers the builder of every scene build index and the game's templates with the engine.
#pragma once

namespace hh {

class Engine;
struct GameContent;

void registerGameScenes(Engine& engine, GameContent content);

} // namespace hh
