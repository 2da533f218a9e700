// A vehicle the player can be switched into (a car to load, a forklift): inert until a mission step
// hands it control, then driven, then taken back and pinned where it stands (on a deck, in a bay).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

#include <vector>

namespace hh {

class VehicleController;

class ShiftToCar : public Component {
public:
    Ref<VehicleController> vehicle;
    /// Hidden while the player drives this vehicle (markers, props), shown again once it is taken back.
    std::vector<Ref<SceneObject>> toCloseOnShift;

    void start() override;
    void update() override;

    void Initiate();
    void CallInitiateWithWait(float time);
    void CompleteTask();

    bool isPinned() const { return stop; }
    /// The player drives it now (between Initiate and CompleteTask).
    bool isDriven() const { return m_driven; }

private:
    Routine initiateAfter(double seconds);
    Routine pinAfterSettling();
    void setBodyKinematic(bool kinematic);

    Vec3 stopPosition{0.0f};
    bool stop = false;
    bool m_driven = false;
};

} // namespace hh
