// How the chase camera frames this vehicle: a long coach wants the camera further back than a van.
#pragma once

#include "platform/core/component.h"
#include "platform/vehicle/vehicle_camera.h"

namespace hh {

class ChaseCameraSettings : public Component {
public:
    VehicleCameraConfig config;
};

} // namespace hh
