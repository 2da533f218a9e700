/*
 * Compares the ad manager's banner flag with m_reduced on each update and switches the camera's
 * viewport only when the two differ, so a steady banner causes no further writes.
 */
#include "ads/banner_camera_adjustment.h"

#include "ads/ads_caller_manager.h"
#include "platform/cameras/camera.h"

namespace hh {

namespace {
bool bannerOnScreen() {
    const AdsCallerManager* m = AdsCallerManager::Instance();
    return m && m->IsBannerActive;
}
} // namespace

void BannerCameraAdjustment::start() {
    // Taken before the first reduction, because IncreseCameraHeight later puts this copy back.
    if (const Camera* c = thisCamera.get()) originalRect = c->viewport;
    if (bannerOnScreen()) ReduceCameraHeight();
}

void BannerCameraAdjustment::update() {
    const bool banner = bannerOnScreen();
    if (banner && !m_reduced) ReduceCameraHeight();
    else if (!banner && m_reduced) IncreseCameraHeight();
}

void BannerCameraAdjustment::ReduceCameraHeight() {
    if (Camera* c = thisCamera.get()) c->viewport = rect;
    m_reduced = true;
}

void BannerCameraAdjustment::IncreseCameraHeight() {
    if (Camera* c = thisCamera.get()) c->viewport = originalRect;
    m_reduced = false;
}

} // namespace hh
