// VehicleCamera: the chase camera. Sits behind and above its target vehicle, swings round after it as
// it turns, moves in front of anything that would hide the vehicle, and lets the player drag it round
// the vehicle, swinging back behind after a while.
#pragma once

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"

namespace hh {

class VehicleController;

/// How the chase camera frames its vehicle (a coupled rig wants it further back and higher).
struct VehicleCameraConfig {
    float distance = 12.0f;   // metres behind the aim point
    float height = 4.5f;      // metres above the vehicle's origin
    float aimHeight = 1.5f;   // the point it looks at, above the vehicle's origin
    float pitchAngle = 0.0f;  // degrees of extra downward tilt
    float fieldOfView = 60.0f;
};

class VehicleCamera : public Component {
public:
    Ref<VehicleController> targetVehicle;
    VehicleCameraConfig config;
    /// Move in front of obstacles between the vehicle and the camera.
    bool useOcclusion = true;
    LayerMask occlusionMask = kAllLayers;
    /// Swing back behind the vehicle once the player stops dragging the view round.
    bool useOrbitReset = true;
    float orbitResetDelay = 2.0f;    // seconds after the last drag
    float orbitResetSpeed = 120.0f;  // degrees per second on the way back
    /// How quickly the view swings round after the vehicle's heading (1/s).
    float followRate = 4.0f;

    void applyConfig(const VehicleCameraConfig& c);
    void setTarget(VehicleController* vehicle);
    void dropTarget();
    VehicleController* target() const;

    /// The player dragged the view by these angles (degrees).
    void orbit(float yawDegrees, float pitchDegrees = 0.0f);
    float orbitYaw() const { return m_orbitYaw; }
    float orbitPitch() const { return m_orbitPitch; }
    /// Jumps to the resting place behind the target at once (after a teleport or a new target).
    void snapToTarget();

    void onEnable() override;
    void lateUpdate() override;

private:
    void place(float dt, bool snap);

    float m_yaw = 0.0f;        // heading the view follows, degrees
    float m_orbitYaw = 0.0f;
    float m_orbitPitch = 0.0f;
    double m_lastOrbit = -1e9; // game time of the last drag
    bool m_snapNext = true;
};

} // namespace hh
