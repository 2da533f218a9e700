/*
 * Steps through two cameras on one elapsed-time counter, and both a player's skip and the normal
 * end finish in skip(), which turns both off.
 */
#include "gameplay/intro_cameras.h"

#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"

namespace hh {

void IntroCameras::show(VirtualCamera* cam, bool on) {
    if (!cam) return;
    cam->priority = on ? livePriority : 0;
    cam->setEnabled(on);
}

void IntroCameras::awake() {
    show(destination.get(), true);
    show(start.get(), false);
}

void IntroCameras::skip() {
    show(destination.get(), false);
    show(start.get(), false);
    m_running = false;
}

void IntroCameras::update() {
    if (!m_running) return;
    const Input& in = engine().input();
    if (in.anyPointerDown() || in.keyPressed("Space") || in.keyPressed("Return")) {
        skip();
        return;
    }
    // Unscaled time keeps the intro moving whatever the time scale is.
    m_elapsed += engine().time().unscaledDeltaTime();
    // With the default times the destination shows until 2.5 s, the start camera until 4.5 s.
    if (m_elapsed >= destinationSeconds + startSeconds) {
        skip();
    } else if (m_elapsed >= destinationSeconds) {
        show(destination.get(), false);
        show(start.get(), true);
    }
}

} // namespace hh
