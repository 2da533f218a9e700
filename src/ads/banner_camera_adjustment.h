// Makes room for the standard banner: the camera draws in a smaller viewport while the ad manager's
// banner is on screen, and in its own again once the banner has gone.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hh {

class Camera;

class BannerCameraAdjustment : public Component {
public:
    Ref<Camera> thisCamera;
    /// The viewport while a banner shows (x, y from the bottom left, width, height, 0 to 1).
    Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    /// The camera's viewport when the component started.
    Vec4 originalRect{0.0f, 0.0f, 1.0f, 1.0f};

    void start() override;
    /// Follows the banner as it comes and goes (a banner loads after the scene has started).
    void update() override;
    void ReduceCameraHeight();
    void IncreseCameraHeight();

private:
    bool m_reduced = false;
};

} // namespace hh
