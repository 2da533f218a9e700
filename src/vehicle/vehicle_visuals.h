// Small components that make vehicles and cameras look right: a contact shadow hidden while the
// vehicle is airborne, scenery that turns see-through between the chase camera and the vehicle, a
// camera that mirrors another's lens, a camera shake switched on by an event, a surface that takes
// another material on request, and a repair that puts shared materials back on a model.
#pragma once

#include "platform/cameras/camera.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

#include <vector>

namespace hh {

/// Shows the contact shadow exactly while a right-hand wheel (front or rear) touches the ground.
class AOShadowCar : public Component {
public:
    Ref<VehicleController> car;
    Ref<MeshRenderer> shadowRend;
    void update() override;
};

/// On scenery: swaps to the shared "Transparent" material while the chase camera's volume holds it.
class OccludeWhenPointed : public Component {
public:
    bool m_Switched = false;
    Ref<MeshRenderer> m_Renderer;

    void start() override;
    void ChangeMatAlpha();
    void ReturnMat();

private:
    Ref<Material> m_StartMat;
    Ref<Material> m_Transparent;
};

/// On a trigger volume carried by the chase camera: scenery inside it turns see-through. Does
/// nothing while the chase camera's own occlusion feature is on.
class CameraOcclude : public Component {
public:
    Ref<VehicleCamera> _Camera;
    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    bool m_off = false;
};

/// Mirrors `toCopy`'s clip planes, field of view and rotation onto `thisCam`, after all other work.
class CameraPropCopy : public Component {
public:
    Ref<Camera> toCopy;
    Ref<Camera> thisCam;
    void lateUpdate() override;
};

/// `StartNoise` adds the shake `settings` to the virtual camera on the same object.
class CameraNoiseEnabler : public Component {
public:
    NoiseProfile settings;
    void StartNoise();
};

/// `ChangeMaterialOfSurface` gives `mesh` the material `material`.
class SurfaceMatChange : public Component {
public:
    Ref<Material> material;
    Ref<MeshRenderer> mesh;
    void ChangeMaterialOfSurface();
};

/// Puts every renderer below it back on the shared material its own copy was made from (a copy is
/// named after it with " (Instance)" once per copying); a renderer whose copy matches no loaded
/// material keeps it.
class RevertOriginalMaterials : public Component {
public:
    void awake() override;
    void start() override;

private:
    std::vector<Ref<MeshRenderer>> All_Objects;
};

} // namespace hh
