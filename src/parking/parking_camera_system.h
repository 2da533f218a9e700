// The parking cameras: a top-down view that rides on the player vehicle and shows itself when an
// obstacle comes close or the vehicle enters the bay, and the showcase camera on a parked vehicle.
// The top-down view is drawn inside its frame on the parking canvas, and only while that canvas is up.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hh {

class Camera;
class OnTriggerEvent;
class VirtualCamera;

class ParkingCameraSystem : public Component {
public:
    ParkingCameraSystem();

    Ref<Camera> detectCamera;
    Vec3 positionOfCamera{0.0f, 18.0f, 0.0f};
    Ref<OnTriggerEvent> detectionCollider;
    Vec3 positionOfCollider{0.0f};
    Ref<SceneObject> CanvasEntry;
    bool dontHideAuto = false;
    bool UseParkingMode = false;

    void InititateCameraSystem();
    void ShowCameraParking();
    void HideCameraParking();
    void ShowCamera();
    void HideCamera();
    bool attached() const { return inititated; }
    /// The parking canvas is shown or hidden (a dialogue hides it): the view goes and comes back with it.
    void SetCanvasShown(bool shown);

    void lateUpdate() override;

private:
    void DelayedDetect();
    void applyView();
    /// Puts the camera's view where its frame is on the screen now.
    void fitViewToFrame();
    bool inititated = false;
    bool m_viewWanted = false; // an obstacle near or the bay entered, whether or not the canvas is up
    bool m_canvasShown = true;
};

class ModificationCameraPreview : public Component {
public:
    Ref<Transform> dollyPosition;
    Ref<VirtualCamera> virtualCamera;
    Vec3 offset{0.0f, 4.0f, -12.0f};

    void InitiateCamera(Transform& positionObj);
};

} // namespace hh
