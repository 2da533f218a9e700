// Hit counting of the parking modes: each obstacle costs one chance, the chances label reads
// "left/limit", hit obstacles get a marker, and the level fails a second after the last chance.
#pragma once

#include "events/game_event.h"
#include "platform/core/component.h"
#include "platform/render/material.h"

#include <string>
#include <vector>

namespace hh {

class Camera;
class Canvas;
class GameControllerScript;
class ParkingCameraSystem;
class Text;

class ParkingLevelManager : public Component {
public:
    ParkingLevelManager();

    Ref<GameControllerScript> gameController;
    Ref<ParkingCameraSystem> cameraSystem;
    Ref<Canvas> parkingCanvas;
    Ref<Text> chancesText;
    Ref<SceneObject> chancesGO;
    Ref<Material> onHitMaterial;
    /// Template of the pop-up marker made at each hit.
    std::string collisionObject;
    Ref<Camera> mainCamera;
    std::vector<Ref<SceneObject>> toCloseOnParking;
    int totalHits = 0;
    bool isParkingMode = false;
    bool waitingForLevelComplete = false;
    Ref<SceneObject> precisionParking;
    std::vector<Ref<Collider>> toIgnore;
    Ref<GameEvent> onHitObjectEvent;

    void InititateMode();
    void ShowHideParkingCanvas(bool on);
    void GotHit(const Collision& objectCollidedWith);
    void AskForPrecision();
    void ClosePrecision();

    int hits() const { return hitsCount; }

private:
    void LevelFailed();
    void refreshChances();
    void markHit(SceneObject& hit, const Vec3& contactPoint);

    int hitsCount = 0;
    std::vector<Ref<Collider>> hitCols;
};

} // namespace hh
