// The garage's list of player vehicles, in vehicle-index order, with the showroom model of each and
// the orbiting camera that shows the one in view.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace hh {

class SceneObject;
class VirtualCamera;

struct VehicleProps {
    std::string NameOfVeh;
    /// Cash before the price multiple.
    int PriceOfVeh = 0;
    Ref<SceneObject> VehicleObject;
};

class VehicleDatabase : public Component {
public:
    std::vector<VehicleProps> allVehicles;
    Ref<VirtualCamera> virtCam;
    /// The vehicle in view.
    int counter = 0;

    /// Step through the vehicles on offer, wrapping at both ends, and aim the camera at the new vehicle.
    void NextVehicle();
    void PreviousVehicle();
    void GoToVehicle(int number);

    /// Offers only these vehicles (a level that only some vehicles can play); empty offers every one.
    /// The vehicle in view moves to the first one on offer when it is not.
    void offerOnly(const std::vector<int>& indices);
    bool offered(int index) const;

    int count() const { return static_cast<int>(allVehicles.size()); }
    /// The vehicle at this index, or null outside the list.
    const VehicleProps* at(int index) const;

private:
    void step(int direction);
    std::vector<int> m_offered; // empty: all
};

} // namespace hh
