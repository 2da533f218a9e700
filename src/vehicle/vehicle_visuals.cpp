/*
 * Switches what vehicles and cameras show, through components that read state elsewhere and write
 * it to a renderer or camera. CameraOcclude turns trigger entry and exit into calls of
 * ChangeMatAlpha and ReturnMat on the scenery touched; both use materials that OccludeWhenPointed
 * fetches in start, so start has to run first. RevertOriginalMaterials works in two steps: awake
 * collects the renderers and start repairs them. Where the renderer or camera to be written is
 * missing, nothing happens.
 */
#include "vehicle/vehicle_visuals.h"

#include "platform/core/engine.h"
#include "platform/physics/collider.h"

#include <string_view>

namespace hh {

void AOShadowCar::update() {
    VehicleController* c = car.get();
    MeshRenderer* r = shadowRend.get();
    if (!c || !r) return;
    const VehicleWheel* front = c->frontRightWheel();
    const VehicleWheel* rear = c->rearRightWheel();
    // A missing wheel counts as airborne, so a car that has neither wheel hides its shadow.
    r->visible = (front && front->isGrounded()) || (rear && rear->isGrounded());
}

void OccludeWhenPointed::start() {
    if (!m_Renderer) m_Renderer = sceneObject().getComponent<MeshRenderer>();
    if (MeshRenderer* r = m_Renderer.get()) {
        m_StartMat = r->sharedMaterial;
        m_Transparent = engine().assets().find<Material>("Transparent");
    }
}

void OccludeWhenPointed::ChangeMatAlpha() {
    MeshRenderer* r = m_Renderer.get();
    // Scenery already showing something else (switched by other means) is left as it is.
    if (!r || r->sharedMaterial.get() != m_StartMat.get()) return;
    m_Switched = true;
    r->sharedMaterial = m_Transparent;
}

void OccludeWhenPointed::ReturnMat() {
    MeshRenderer* r = m_Renderer.get();
    if (!r) return;
    m_Switched = false;
    r->sharedMaterial = m_StartMat;
}

void CameraOcclude::start() {
    if (!_Camera) _Camera = engine().findObjectOfType<VehicleCamera>();
    if (const VehicleCamera* c = _Camera.get(); c && c->useOcclusion) {
        // The camera keeps itself clear of scenery; this volume would only fight it.
        if (auto* own = sceneObject().getComponent<Collider>()) own->setEnabled(false);
        // Set even when the object has no collider to disable, so both trigger handlers stay idle
        // either way.
        m_off = true;
    }
}

void CameraOcclude::onTriggerEnter(Collider& other) {
    if (m_off) return;
    if (auto* o = other.sceneObject().getComponent<OccludeWhenPointed>()) o->ChangeMatAlpha();
}

void CameraOcclude::onTriggerExit(Collider& other) {
    if (m_off) return;
    if (auto* o = other.sceneObject().getComponent<OccludeWhenPointed>()) o->ReturnMat();
}

void CameraPropCopy::lateUpdate() {
    const Camera* from = toCopy.get();
    Camera* to = thisCam.get();
    if (!from || !to) return;
    to->farClip = from->farClip;
    to->nearClip = from->nearClip;
    to->fieldOfView = from->fieldOfView;
    transform().setRotation(from->transform().rotation());
}

void CameraNoiseEnabler::StartNoise() {
    if (auto* v = sceneObject().getComponent<VirtualCamera>()) v->addNoise(settings);
}

void SurfaceMatChange::ChangeMaterialOfSurface() {
    if (MeshRenderer* m = mesh.get()) {
        m->clearOwnMaterial();
        m->sharedMaterial = material;
    }
}

void RevertOriginalMaterials::awake() {
    for (MeshRenderer* r : sceneObject().getComponentsInChildren<MeshRenderer>(true)) All_Objects.emplace_back(r);
}

void RevertOriginalMaterials::start() {
    constexpr std::string_view kCopy = " (Instance)";
    for (const Ref<MeshRenderer>& ref : All_Objects) {
        MeshRenderer* r = ref.get();
        // A reference that has become empty since awake, or a renderer still on its shared
        // material, needs no repair.
        if (!r || !r->hasOwnMaterial()) continue;
        std::string name = r->material()->name;
        // At most two rounds of copying are undone, as the copies are named.
        for (int round = 0; round < 2 && name.size() > kCopy.size() &&
                                   std::string_view(name).substr(name.size() - kCopy.size()) == kCopy;
             ++round) {
            // For "Paint (Instance) (Instance)" the first round looks up "Paint (Instance)" and,
            // if that is not loaded, the second looks up "Paint". The length test in the loop
            // keeps a name that is nothing but the suffix from being cut to an empty one.
            name.erase(name.size() - kCopy.size());
            if (Material* shared = engine().assets().find<Material>(name)) {
                r->clearOwnMaterial();
                r->sharedMaterial = shared;
                break;
            }
        }
    }
}

} // namespace hh
