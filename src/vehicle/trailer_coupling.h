// Coupling a trailer to the player's truck and dropping it again. AttachTrailer sits on the trailer's
// coupling trigger: it couples when its event is raised (with autoAttach) or when the player's truck
// backs into the trigger, unless the trailer has been dropped. DetachTrailer drops it on its event.
#pragma once

#include "events/game_event_listener_mb.h"
#include "platform/core/math.h"
#include "platform/vehicle/vehicle_camera.h"

namespace hh {

class VehicleTrailer;

class AttachTrailer : public GameEventListenerMB {
public:
    Ref<GameEvent> onTrailerAttached;
    Ref<VehicleTrailer> truckTrailer;
    VehicleCameraConfig CameraConfig;
    /// The trailer's local position under the truck once coupled.
    Vec3 offsetFromCar{0.0f};
    /// Work the offset out from the truck's hitch and the trailer's kingpin instead (trucks differ).
    bool offsetFromHitches = false;
    bool autoAttach = false;
    /// The trailer was dropped: the truck's touch no longer couples it.
    bool dontAttach = false;

    /// Couples the trailer to the active player vehicle. Coupling a trailer that already hangs on that
    /// vehicle changes nothing and raises nothing.
    void Initiate();
    /// Times the trailer has been coupled.
    int couplings() const { return m_couplings; }

    void OnEventRaised() override;
    void onTriggerEnter(Collider& other) override;

private:
    int m_couplings = 0;
};

class DetachTrailer : public GameEventListenerMB {
public:
    DetachTrailer();
    Ref<VehicleTrailer> truckTrailer;
    /// The truck's own framing, put back when the camera takes the truck up again.
    VehicleCameraConfig cameraConfig;
    Ref<AttachTrailer> attachTrailer;

    /// Uncouples now (what the event does).
    void Detach();
    void ResetCamera();

    void OnEventRaised() override;
};

} // namespace hh
