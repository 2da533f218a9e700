/*
 * Holds handles to the registered virtual cameras and brains and drives them in a fixed order:
 * track, choose the live camera, then show it. Handles that read empty are skipped during the
 * walks and dropped at the next removal from their list.
 */
#include "platform/cameras/camera_system.h"

#include "platform/cameras/camera_brain.h"
#include "platform/cameras/virtual_camera.h"

#include <algorithm>

namespace hh {

std::uint64_t CameraSystem::add(VirtualCamera& camera) {
    m_cameras.emplace_back(camera);
    // Counts from 1 and is not lowered by removals, so enabling a camera again makes it the
    // newest.
    return ++m_enableCount;
}

void CameraSystem::remove(VirtualCamera& camera) {
    std::erase_if(m_cameras, [&](const Ref<VirtualCamera>& r) { return !r || r.get() == &camera; });
}

void CameraSystem::add(CameraBrain& brain) { m_brains.emplace_back(brain); }

void CameraSystem::remove(CameraBrain& brain) {
    std::erase_if(m_brains, [&](const Ref<CameraBrain>& r) { return !r || r.get() == &brain; });
}

VirtualCamera* CameraSystem::liveCamera() const {
    VirtualCamera* best = nullptr;
    for (const Ref<VirtualCamera>& r : m_cameras) {
        VirtualCamera* c = r.get();
        if (!c) continue;
        // With priorities 10, 10, 5 and enable orders 1, 2, 3, the second camera wins.
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->enableOrder() > best->enableOrder()))
            best = c;
    }
    return best;
}

void CameraSystem::lateFrame() {
    const float dt = m_engine.time().deltaTime();
    // Every enabled camera keeps up with its targets, so one that goes live is already in place.
    for (const Ref<VirtualCamera>& r : m_cameras) {
        if (VirtualCamera* c = r.get()) c->track(dt);
    }
    VirtualCamera* live = liveCamera();
    for (const Ref<CameraBrain>& r : m_brains) {
        if (CameraBrain* b = r.get()) b->show(live, dt);
    }
}

} // namespace hh
