// The gameplay scene's interface: the heads-up display with its driving and vehicle buttons, the
// parking canvas, and the loading, pause, level-clear and game-over panels, wired to the controller.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace hh {

class Canvas;
class GameControllerScript;
class Image;
class LevelInstructions;
class Scene;
class SceneObject;
class Text;
class VehicleInputPanel;

struct GameplayHud {
    Ref<SceneObject> root;
    Ref<Canvas> parkingCanvas;
    Ref<Text> chancesText;
    Ref<SceneObject> chancesGO;
    Ref<SceneObject> precisionParking;
    Ref<SceneObject> topViewFrame;
    Ref<LevelInstructions> instructions;
};

/// Builds the interface and hands the controller its panels, labels and images.
GameplayHud buildGameplayHud(Scene& scene, GameControllerScript& controller, VehicleInputPanel& controls);

} // namespace hh
