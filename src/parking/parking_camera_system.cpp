/*
 * Attaches a downward camera and a detection volume to the player vehicle, then shows or hides the
 * view as the volume is entered and left. ShowCamera and HideCamera record the wish in
 * m_viewWanted, SetCanvasShown records the canvas state, and applyView combines the two. While the
 * camera is enabled, lateUpdate keeps its viewport on the frame. The showcase camera at the end is
 * separate and shares no state with this.
 */
#include "parking/parking_camera_system.h"

#include "events/trigger_events.h"
#include "platform/cameras/camera.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layout.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "progress/optimizations_anr.h"

namespace hh {

ParkingCameraSystem::ParkingCameraSystem() { registerMethod("DelayedDetect", [this] { DelayedDetect(); }); }

void ParkingCameraSystem::InititateCameraSystem() {
    // Set before the delayed call, because DelayedDetect reads it to decide whether to listen to
    // the volume.
    UseParkingMode = true;
    invoke("DelayedDetect", 1.0);
}

void ParkingCameraSystem::DelayedDetect() {
    inititated = true;
    VehicleController* vehicle = VehicleRegistry::of(engine()).playerVehicle();
    if (!vehicle) return;
    Transform& car = vehicle->transform();
    const float yaw = car.eulerAngles().y;
    if (Camera* cam = detectCamera.get()) {
        // Parented first, so that the local position is an offset from the car, by default 18
        // units above it.
        cam->transform().setParent(&car);
        cam->transform().setLocalPosition(positionOfCamera);
        // A pitch of 90 degrees looks straight down, and the car's own yaw keeps the picture
        // aligned with the car.
        cam->transform().setRotation(eulerToQuat({90.0f, yaw, 0.0f}));
    }
    if (OnTriggerEvent* volume = detectionCollider.get()) {
        volume->transform().setParent(&car);
        volume->transform().setLocalPosition(positionOfCollider);
        volume->transform().setRotation(eulerToQuat({0.0f, yaw, 0.0f}));
        if (UseParkingMode) {
            volume->onEnterTrigger.add([r = Ref<ParkingCameraSystem>(this)] {
                if (r) r->ShowCamera();
            });
            volume->onExitTrigger.add([r = Ref<ParkingCameraSystem>(this)] {
                if (r) r->HideCamera();
            });
        }
    }
}

void ParkingCameraSystem::ShowCamera() {
    if (OptimizationsANR::IsLowEnd()) return;
    m_viewWanted = true;
    applyView();
}

void ParkingCameraSystem::HideCamera() {
    // While dontHideAuto is set by ShowCameraParking, leaving the detection volume can't take the
    // view away.
    if (OptimizationsANR::IsLowEnd() || dontHideAuto) return;
    m_viewWanted = false;
    applyView();
}

// m_viewWanted is left as it is, so a view that was up before the canvas was hidden returns with
// it.
void ParkingCameraSystem::SetCanvasShown(bool shown) {
    m_canvasShown = shown;
    applyView();
}

void ParkingCameraSystem::applyView() {
    // A camera draws over the whole interface's background: with its canvas hidden under a dialogue,
    // the view would sit over the dialogue, so it goes too.
    if (Camera* cam = detectCamera.get()) {
        fitViewToFrame();
        cam->setEnabled(m_viewWanted && m_canvasShown);
    }
    // The frame follows the wish alone, whereas the camera above also needs the canvas to be up.
    if (SceneObject* frame = CanvasEntry.get()) frame->setActive(m_viewWanted);
}

void ParkingCameraSystem::fitViewToFrame() {
    Camera* cam = detectCamera.get();
    SceneObject* frame = CanvasEntry.get();
    const RectTransform* rect = frame ? frame->getComponent<RectTransform>() : nullptr;
    const Vec2 screen = uiScreenSize(engine());
    if (!cam || !rect || screen.x <= 0.0f || screen.y <= 0.0f) return;
    // The frame is laid out with the heads-up display, which keeps its corners free on every screen
    // shape; the view follows it (screen rectangles are from the top left, viewports from the bottom).
    const UiRect r = rect->screenRect();
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    // On a 1920 by 1080 screen, a frame at x 1500, y 60, 360 wide and 240 high gives x 0.781, y 1
    // - 300/1080 = 0.722, width 0.1875 and height 0.222.
    cam->viewport = {r.x / screen.x, 1.0f - (r.y + r.height) / screen.y, r.width / screen.x, r.height / screen.y};
}

void ParkingCameraSystem::lateUpdate() {
    // Fitted again each frame, so the view keeps up when the layout or the screen size changes.
    if (Camera* cam = detectCamera.get(); cam && cam->enabled()) fitViewToFrame();
}

void ParkingCameraSystem::ShowCameraParking() {
    if (OptimizationsANR::IsLowEnd()) return;
    if (!inititated) DelayedDetect();
    dontHideAuto = true;
    ShowCamera();
}

void ParkingCameraSystem::HideCameraParking() {
    if (OptimizationsANR::IsLowEnd()) return;
    dontHideAuto = false;
    ShowCamera();
}

// Places the dolly at the target plus offset, with the offset taken along world axes and not
// turned with the target, and parents it afterwards so that it rides along. Without a dolly the
// object is activated but the virtual camera is left untouched.
void ModificationCameraPreview::InitiateCamera(Transform& target) {
    sceneObject().setActive(true);
    Transform* dolly = dollyPosition.get();
    if (!dolly) return;
    dolly->setPosition(target.position() + offset);
    dolly->setEulerAngles(target.eulerAngles() + Vec3(0.0f, 90.0f, 0.0f));
    if (VirtualCamera* cam = virtualCamera.get()) cam->lookAt = &target;
    dolly->setParent(&target, true);
    if (VirtualCamera* cam = virtualCamera.get()) cam->priority = 100;
}

} // namespace hh
