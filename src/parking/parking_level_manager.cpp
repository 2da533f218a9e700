/*
 * Keeps the score of a parking level. InititateMode switches the counting on and starts the camera
 * system; after that GotHit filters each collision, counts it, refreshes the label, marks the
 * object and, at the limit, schedules the failure. The parking bays set waitingForLevelComplete to
 * stop the counting once the vehicle is parked, and the precision bay also opens and closes the
 * prompt here.
 */
#include "parking/parking_level_manager.h"

#include "gameplay/game_controller_script.h"
#include "parking/parking_camera_system.h"
#include "platform/cameras/camera.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

#include <algorithm>

namespace hh {

namespace {
bool contains(const std::vector<Ref<Collider>>& list, const Collider* c) {
    return std::any_of(list.begin(), list.end(), [&](const Ref<Collider>& r) { return r.get() == c; });
}
} // namespace

// invoke in GotHit finds the method by this name, so the two strings must match.
ParkingLevelManager::ParkingLevelManager() { registerMethod("LevelFailed", [this] { LevelFailed(); }); }

void ParkingLevelManager::refreshChances() {
    // With totalHits at 5 and two hits taken the label reads 3/5.
    if (Text* t = chancesText.get()) t->text = std::to_string(totalHits - hitsCount) + "/" + std::to_string(totalHits);
}

void ParkingLevelManager::InititateMode() {
    if (ParkingCameraSystem* cams = cameraSystem.get()) cams->InititateCameraSystem();
    isParkingMode = true;
    if (SceneObject* go = chancesGO.get()) go->setActive(true);
    refreshChances();
    for (const auto& o : toCloseOnParking) {
        if (SceneObject* s = o.get()) s->setActive(false);
    }
}

void ParkingLevelManager::ShowHideParkingCanvas(bool on) {
    // Outside parking mode neither the canvas nor the camera is touched, so calls from other modes
    // have no effect.
    if (!isParkingMode) return;
    if (Canvas* c = parkingCanvas.get()) c->setEnabled(on);
    if (ParkingCameraSystem* cams = cameraSystem.get()) cams->SetCanvasShown(on);
}

void ParkingLevelManager::GotHit(const Collision& hit) {
    if (!isParkingMode || !hit.collider) return;
    // A collider already in hitCols costs nothing more, however often it is touched. Hits are told
    // apart by collider and not by object.
    if (contains(hitCols, hit.collider) || waitingForLevelComplete) return;
    // Ignored colliders never enter hitCols, and they raise no event either.
    if (contains(toIgnore, hit.collider)) return;
    hitCols.emplace_back(hit.collider);
    ++hitsCount;
    const Vec3 where = hit.collider->transform().position();
    engine().log().debugf("Parking hit {} of {}: {} at ({:.1f}, {:.1f})", hitsCount, totalHits, hit.collider->sceneObject().name,
                          where.x, where.z);
    refreshChances();
    // With a limit of 3 the third hit starts the one-second wait, and the label already shows 0/3
    // by then.
    if (hitsCount >= totalHits) invoke("LevelFailed", 1.0);
    SceneObject& object = hit.collider->sceneObject();
    if (object.getComponent<MeshRenderer>()) {
        // A collision without contact points puts the marker at the object's own position.
        const Vec3 at = hit.contacts.empty() ? object.transform().position() : hit.contacts.front().point;
        markHit(object, at);
    }
    // Raised for objects without a mesh too, though those get no marker.
    if (GameEvent* e = onHitObjectEvent.get()) e->Raise();
}

void ParkingLevelManager::markHit(SceneObject& hit, const Vec3& contactPoint) {
    if (MeshRenderer* r = hit.getComponent<MeshRenderer>()) {
        if (Material* m = onHitMaterial.get()) r->sharedMaterial = m;
    }
    // The material has already been changed by now, so without a template the hit still shows on
    // the object, only without a pop-up.
    if (collisionObject.empty()) return;
    SceneObject* marker = engine().templates().instantiate(collisionObject, contactPoint + Vec3(0.0f, 1.5f, 0.0f),
                                                           hit.transform().rotation());
    if (!marker) return;
    // The marker turns towards where the camera is at this moment and doesn't follow it later.
    if (Camera* cam = mainCamera.get()) tweens().lookAt(marker->transform(), cam->transform().position(), 1.0f);
    Sequence seq = tweens().sequence();
    // The marker holds still for two seconds before its scale shakes.
    seq.appendInterval(2.0f);
    seq.append(tweens().shakeScale(marker->transform(), 2.0f, Vec3(1.0f), 10, 45.0f, true));
}

void ParkingLevelManager::LevelFailed() {
    if (GameControllerScript* gc = gameController.get()) gc->LevelFailed();
}

void ParkingLevelManager::AskForPrecision() {
    // The precision bay may call this every frame while the angle is off, so a prompt already up
    // is left alone.
    if (SceneObject* p = precisionParking.get(); p && !p->activeSelf()) p->setActive(true);
}

void ParkingLevelManager::ClosePrecision() {
    if (SceneObject* p = precisionParking.get()) p->setActive(false);
}

} // namespace hh
