/*
 * Takes the live virtual camera once per frame and writes its shot to the Transform and Camera on
 * the same object. A blend runs from a pose saved at the switch towards the live camera's current
 * shot, so it still lands exactly when that camera moves. The live handle is changed through one
 * method that also keeps the virtual camera's count of brains showing it.
 */
#include "platform/cameras/camera_brain.h"

#include "platform/cameras/camera.h"
#include "platform/cameras/camera_system.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/tween/ease.h"

namespace hh {

void CameraBrain::onEnable() { engine().system<CameraSystem>().add(*this); }

void CameraBrain::onDisable() {
    engine().system<CameraSystem>().remove(*this);
    setLive(nullptr);
    m_blending = false;
}

void CameraBrain::setLive(VirtualCamera* live) {
    // Without this return, showing the same camera again would disturb its count.
    if (m_live.get() == live) return;
    if (VirtualCamera* old = m_live.get()) old->noteShown(-1);
    m_live = live;
    if (live) live->noteShown(+1);
}

void CameraBrain::show(VirtualCamera* live, float dt) {
    Camera* camera = getComponent<Camera>();
    Transform& t = transform();
    if (live != m_live.get()) {
        // Blend from wherever the Camera was, so a switch away from the chase camera is smooth too.
        m_blending = blendTime > 0.0f && live && m_live.get();
        if (m_blending && camera) {
            // Saved before the transform is overwritten below. A switch in the middle of a blend
            // therefore starts from the half-blended pose last written.
            m_blendFrom = {t.position(), t.rotation(), {camera->fieldOfView, camera->nearClip, camera->farClip}};
            m_blendElapsed = 0.0f;
        }
        setLive(live);
    }
    if (!live || !camera) return;

    CameraShot s = live->shot();
    if (m_blending) {
        m_blendElapsed += dt;
        if (m_blendElapsed >= blendTime) {
            m_blending = false;
        } else {
            // With blendTime 2 and 0.5 s elapsed the ratio is 0.25, which the ease turns into
            // about 0.15.
            const float k = evaluateEase(Ease::InOutSine, m_blendElapsed / blendTime);
            s.position = m_blendFrom.position + (s.position - m_blendFrom.position) * k;
            s.rotation = slerpClamped(m_blendFrom.rotation, s.rotation, k);
            s.lens.fieldOfView = lerp(m_blendFrom.lens.fieldOfView, s.lens.fieldOfView, k);
            s.lens.nearClip = lerp(m_blendFrom.lens.nearClip, s.lens.nearClip, k);
            s.lens.farClip = lerp(m_blendFrom.lens.farClip, s.lens.farClip, k);
        }
    }
    t.setPositionAndRotation(s.position, s.rotation);
    camera->fieldOfView = s.lens.fieldOfView;
    camera->nearClip = s.lens.nearClip;
    camera->farClip = s.lens.farClip;
}

} // namespace hh
