// Picks a stall's customer at random from its candidates when the level starts.
#pragma once

#include "platform/core/component.h"

#include <vector>

namespace hh {

class FoodTruckCheckpoint;

class CitizenSelector : public Component {
public:
    std::vector<Ref<SceneObject>> citizens;
    Ref<FoodTruckCheckpoint> citizenReferenceToGiveTo;

    void start() override;
};

} // namespace hh
