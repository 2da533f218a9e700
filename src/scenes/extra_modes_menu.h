// The play screen's buttons that start the extra modes: zig-zag, police chase and the parking
// showcase.
#pragma once

namespace hh {

class MainMenuScript;
class Scene;
class SceneObject;

void buildExtraModeButtons(Scene& scene, SceneObject& playScreen, MainMenuScript& menu);

} // namespace hh
