#include "parking/parking_camera_system.h"

#include "events/trigger_events.h"
#include "platform/cameras/camera.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "progress/optimizations_anr.h"

namespace hh {

ParkingCameraSystem::ParkingCameraSystem() { registerMethod("DelayedDetect", [this] { DelayedDetect(); }); }

void ParkingCameraSystem::InititateCameraSystem() {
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
        cam->transform().setParent(&car);
        cam->transform().setLocalPosition(positionOfCamera);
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
    if (Camera* cam = detectCamera.get()) cam->setEnabled(true);
    if (SceneObject* frame = CanvasEntry.get()) frame->setActive(true);
}

void ParkingCameraSystem::HideCamera() {
    if (OptimizationsANR::IsLowEnd() || dontHideAuto) return;
    if (Camera* cam = detectCamera.get()) cam->setEnabled(false);
    if (SceneObject* frame = CanvasEntry.get()) frame->setActive(false);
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
