// The driving part of the heads-up display: the speedometer and gear readout from the dashboard, and
// which controls are out: the steering buttons or the wheel for the chosen scheme, and the
// forward / reverse shifter while the semi-automatic gearbox wants one.
#pragma once

#include "platform/core/component.h"

#include <vector>

namespace hh {

class SceneObject;
class Text;
class VehicleDashboard;
class VehicleInputPanel;

class DrivingHud : public Component {
public:
    Ref<VehicleDashboard> dashboard;
    Ref<VehicleInputPanel> panel;
    Ref<Text> speedText;
    /// "1" to "6", "N" or "R": the label the gear stick follows.
    Ref<Text> gearText;
    std::vector<Ref<SceneObject>> steerButtons;
    Ref<SceneObject> steeringWheel;
    /// Shown in the tilt scheme: says to tilt the device.
    Ref<SceneObject> tiltHint;
    Ref<SceneObject> shifter;

    void lateUpdate() override;
};

} // namespace hh
