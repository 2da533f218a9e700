/*
 * Switches off the candidates that still exist, then switches one of them back on and hands its
 * transform to the stall as the customer.
 */
#include "missions/citizen_selector.h"

#include "missions/food_truck_checkpoint.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace hh {

void CitizenSelector::start() {
    std::vector<SceneObject*> alive;
    for (const Ref<SceneObject>& c : citizens) {
        if (SceneObject* o = c.get()) {
            o->setActive(false);
            alive.push_back(o);
        }
    }
    // Without a live candidate there is nothing to draw from, and the stall keeps whatever
    // customer it had.
    if (alive.empty()) return;
    SceneObject* chosen = alive[static_cast<std::size_t>(engine().random().range(0, static_cast<int>(alive.size())))];
    chosen->setActive(true);
    if (FoodTruckCheckpoint* stall = citizenReferenceToGiveTo.get()) stall->citizensTransform = chosen->transform();
}

} // namespace hh
