// Registers the builder of every scene build index and the game's templates with the engine.
#pragma once

namespace hh {

class Engine;

void registerGameScenes(Engine& engine);

} // namespace hh
