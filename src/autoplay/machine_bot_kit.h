// What the forklift and crane bots share: finding the open level's machine once, holding one of a
// panel's buttons at a time as a finger would, and working the pedals of a vehicle along a path.
#pragma once

#include "autoplay/pure_pursuit.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/vehicle/vehicle_controller.h"

#include <string>

namespace hh {

class EventTriggButton;
class VehicleController;
class VehicleInputPanel;

/// The component of this kind in the level that is open now (the one active in the scene), or null.
template <class T>
T* findInOpenLevel(Engine& engine) {
    for (T* c : engine.findObjectsOfType<T>(false))
        if (c->sceneObject().activeInHierarchy()) return c;
    return nullptr;
}

/// One finger on a machine's panel: presses a button, holds it, lets go before pressing another.
class PanelFinger {
public:
    /// Holds the button (by its name under `panel`); null or empty lets go.
    void hold(SceneObject* panel, const std::string& button);
    void release();
    const std::string& holding() const { return m_name; }

private:
    Ref<EventTriggButton> m_button;
    std::string m_name;
};

/// Pedals and steering as a player works them to follow `cmd` (the automatic gearbox's brake into
/// reverse, the shifter of the others).
VehicleInputs pedalsFor(VehicleController& vehicle, VehicleInputPanel& panel, const PilotCommand& cmd);

} // namespace hh
