// CameraBrain: sits beside a Camera and, after every frame's updates, gives it the pose and lens of
// the live virtual camera, cutting or blending briefly when the live one changes. With no virtual
// camera live it leaves the Camera alone, so another controller (the chase camera) may drive it.
#pragma once

#include "platform/cameras/virtual_camera.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace hh {

class CameraBrain : public Component {
public:
    /// Seconds of a blend from one live camera to the next; 0 cuts.
    float blendTime = 0.0f;

    VirtualCamera* liveCamera() const { return m_live.get(); }
    bool isBlending() const { return m_blending; }

    /// Shows `live` (or nothing) on the Camera; called by the camera system once per frame.
    void show(VirtualCamera* live, float dt);

    void onEnable() override;
    void onDisable() override;

private:
    void setLive(VirtualCamera* live);

    Ref<VirtualCamera> m_live;
    bool m_blending = false;
    float m_blendElapsed = 0.0f;
    CameraShot m_blendFrom;
};

} // namespace hh
