/*
 * Refreshes the driving display each lateUpdate from the dashboard, the vehicle settings and the
 * input panel, keeping no state of its own. It also writes one thing back: the served vehicle's
 * semiAutomaticGear is cleared once the shifter is no longer visible.
 */
#include "vehicle/driving_hud.h"

#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_dashboard.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_settings.h"

#include <cmath>

namespace hh {

namespace {
// Calls setActive only when the state differs, so the every-frame calls do not switch objects
// needlessly; an unset reference is skipped.
void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get(); s && s->activeSelf() != on) s->setActive(on);
}
} // namespace

void DrivingHud::lateUpdate() {
    if (const VehicleDashboard* d = dashboard.get()) {
        // Rounded rather than cut off: 49.6 reads as 50, where a plain cast would give 49.
        if (Text* t = speedText.get()) t->text = std::to_string(static_cast<int>(std::lround(d->speed())));
        if (Text* t = gearText.get()) t->text = d->gearLabel().empty() ? "N" : d->gearLabel();
    }
    const MobileController scheme = VehicleSettings::of(engine()).mobileController;
    for (const Ref<SceneObject>& b : steerButtons) show(b, scheme == MobileController::TouchScreen);
    show(steeringWheel, scheme == MobileController::SteeringWheel || scheme == MobileController::Joystick);
    show(tiltHint, scheme == MobileController::Gyro);
    if (const VehicleInputPanel* p = panel.get()) {
        show(shifter, p->shifterVisible());
        // The shifter put the vehicle on semi-automatic shifting; a gearbox mode chosen since (in the
        // pause dialogue's controls screen) takes over again.
        if (VehicleController* v = p->servedVehicle(); v && v->semiAutomaticGear && !p->shifterVisible())
            v->semiAutomaticGear = false;
    }
}

} // namespace hh
