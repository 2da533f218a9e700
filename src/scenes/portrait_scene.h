// Scene 5: the portrait parking game, with its three areas, one course per portrait level, the
// garage's vehicles and a heads-up display laid out for a phone held upright.
#pragma once

namespace hh {

class Scene;
struct GameContent;

void buildPortraitScene(Scene& scene, const GameContent& content);

} // namespace hh
