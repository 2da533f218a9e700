// VirtualCamera: a camera placement the scene sets up (an intro shot, a crane view, the showroom
// orbit) that a CameraBrain puts on the real Camera while it is the live one: the enabled virtual
// camera of highest priority. Enabled virtual cameras need the engine's CameraSystem.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <array>
#include <cstdint>
#include <optional>

namespace hh {

/// A slow hand-held wobble added on top of a virtual camera's placement.
struct NoiseProfile {
    /// Largest offset along the camera's own axes, in metres.
    Vec3 positionAmplitude{0.0f};
    /// Largest turn about the camera's own axes (pitch, yaw, roll), in degrees.
    Vec3 rotationAmplitude{1.0f, 1.0f, 0.5f};
    /// Wobbles per second.
    float frequency = 1.0f;
};

struct LensSettings {
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
};

/// What a virtual camera shows this frame.
struct CameraShot {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    LensSettings lens;
};

enum class FollowSpace {
    Target, // the offset turns with the followed object (behind a vehicle stays behind it)
    World,  // the offset keeps its world direction
};

/// Circling a target, for the garage showroom: the player drags it round, or it turns by itself.
struct OrbitSettings {
    bool enabled = false;
    /// Heading from the target to the camera, degrees about the vertical (0 puts the camera on +Z).
    float angle = 0.0f;
    float radius = 8.0f;
    float height = 2.0f;
    /// Degrees per second it turns by itself; 0 for none.
    float autoRotateSpeed = 0.0f;
};

class VirtualCamera : public Component {
public:
    int priority = 10;
    /// While set, the camera's position is this object's plus `followOffset` (or on the orbit round
    /// it); otherwise the camera stays where the scene puts it.
    Ref<Transform> follow;
    /// The camera keeps this object in the middle of its view.
    Ref<Transform> lookAt;
    Vec3 followOffset{0.0f, 3.0f, -8.0f};
    FollowSpace followSpace = FollowSpace::Target;
    /// Seconds the camera takes to close most (63%) of the gap to where it should be; 0 keeps it rigid.
    float damping = 0.0f;
    LensSettings lens;
    OrbitSettings orbit;
    /// The noise stage runs only while this is set.
    bool noiseEnabled = true;

    /// Adds (or replaces) the noise stage and switches it on.
    void addNoise(const NoiseProfile& profile);
    void removeNoise();
    bool hasNoise() const { return m_noise.has_value(); }
    /// Turns the orbit by a player's drag.
    void orbitBy(float degrees) { orbit.angle = wrapDegrees(orbit.angle + degrees); }

    /// The pose and lens this camera shows now, noise included.
    CameraShot shot() const;
    /// Some brain shows this camera.
    bool isLive() const { return m_liveBrains > 0; }

    // Used by the camera system and brains.
    std::uint64_t enableOrder() const { return m_enableOrder; }
    /// Moves the camera after its targets (they have moved in this frame's updates).
    void track(float dt);
    void noteShown(int delta) { m_liveBrains += delta; }

    void onEnable() override;
    void onDisable() override;

private:
    Vec3 noiseSignal(int channel) const;

    std::optional<NoiseProfile> m_noise;
    std::array<float, 12> m_noisePhases{}; // two per channel, six channels
    double m_noiseTime = 0.0;
    std::uint64_t m_enableOrder = 0;
    bool m_snap = true; // the first placement after enabling jumps, with no damping
    int m_liveBrains = 0;
};

} // namespace hh
