/*
 * Places a virtual camera in two stages. Tracking moves the transform after the followed object or
 * round the orbit, then turns it towards its aim; taking a shot reads that transform and adds
 * noise to a copy. The noise is not written back, so it cannot feed into the damping of the next
 * frame. Tracking also advances the noise clock, so it has to run before the shot is read.
 */
#include "platform/cameras/virtual_camera.h"

#include "platform/cameras/camera_system.h"
#include "platform/core/engine.h"
#include "platform/core/transform.h"

#include <cmath>
#include <numbers>

namespace hh {

void VirtualCamera::onEnable() {
    m_snap = true;
    m_enableOrder = engine().system<CameraSystem>().add(*this);
}

void VirtualCamera::onDisable() { engine().system<CameraSystem>().remove(*this); }

void VirtualCamera::addNoise(const NoiseProfile& profile) {
    m_noise = profile;
    noiseEnabled = true;
    // Each axis wobbles on its own, so the shake never repeats in step.
    for (float& p : m_noisePhases) p = engine().random().range(0.0f, 1.0f);
}

void VirtualCamera::removeNoise() { m_noise.reset(); }

void VirtualCamera::track(float dt) {
    Transform& t = transform();
    // The clock advances in cycles, not seconds, so a change of frequency alters the pace without
    // a jump in phase.
    if (m_noise && noiseEnabled) m_noiseTime += static_cast<double>(dt) * m_noise->frequency;

    Transform* centre = follow ? follow.get() : nullptr;
    // An orbit with nothing to follow circles the object it looks at.
    if (orbit.enabled && !centre) centre = lookAt.get();
    if (centre) {
        Vec3 wanted;
        if (orbit.enabled) {
            orbit.angle = wrapDegrees(orbit.angle + orbit.autoRotateSpeed * dt);
            const float a = radians(orbit.angle);
            // At angle 90 and radius 8 the offset is 8 along +X, with height added on Y.
            wanted = centre->position() + Vec3(std::sin(a) * orbit.radius, orbit.height, std::cos(a) * orbit.radius);
        } else if (followSpace == FollowSpace::Target) {
            wanted = centre->position() + centre->rotation() * followOffset;
        } else {
            wanted = centre->position() + followOffset;
        }
        if (m_snap || damping <= 0.0f) {
            t.setPosition(wanted);
        } else {
            // Exponential decay makes the result independent of frame rate for a still target:
            // with damping 0.5, one step of 0.5 s or two of 0.25 s both leave about 37% of the
            // gap.
            const float k = 1.0f - std::exp(-dt / damping);
            t.setPosition(t.position() + (wanted - t.position()) * k);
        }
    }
    Transform* aim = lookAt ? lookAt.get() : (orbit.enabled ? centre : nullptr);
    if (aim) {
        const Vec3 d = aim->position() - t.position();
        // A direction of almost no length gives no usable heading, so the old rotation stays.
        if (glm::length(d) > 1e-4f) t.setRotation(lookRotation(d, kUp));
    }
    m_snap = false;
}

Vec3 VirtualCamera::noiseSignal(int channel) const {
    // Two incommensurate sines per axis: smooth, bounded by 1, and without a visible period.
    Vec3 out;
    for (int axis = 0; axis < 3; ++axis) {
        // Channel 1, axis 2 gives (3 + 2) * 2 = 10, so it reads phases 10 and 11, the last pair.
        const size_t i = static_cast<size_t>((channel * 3 + axis) * 2);
        const double t = m_noiseTime;
        const double a = std::sin(2.0 * std::numbers::pi * (t + m_noisePhases[i]));
        const double b = std::sin(2.0 * std::numbers::pi * (t * 2.137 + m_noisePhases[i + 1]));
        out[axis] = static_cast<float>(0.65 * a + 0.35 * b);
    }
    return out;
}

CameraShot VirtualCamera::shot() const {
    const Transform& t = transform();
    CameraShot s{t.position(), t.rotation(), lens};
    if (m_noise && noiseEnabled) {
        // The offset uses the rotation before the noise turns it, so the order of these two lines
        // matters.
        s.position += s.rotation * (noiseSignal(0) * m_noise->positionAmplitude);
        s.rotation = glm::normalize(s.rotation * eulerToQuat(noiseSignal(1) * m_noise->rotationAmplitude));
    }
    return s;
}

} // namespace hh
