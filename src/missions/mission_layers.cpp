#include "missions/mission_layers.h"

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace hh {

void setUpMissionLayers(PhysicsWorld& world) {
    Engine& e = world.engine();
    const int load = e.layers().index(kLoadLayer);
    const int marker = e.layers().index(kMarkerLayer);
    const int claw = e.layers().index(kClawLayer);
    // Every layer index, also those not named yet: a layer made later starts out meeting these.
    for (int i = 0; i < 32; ++i) {
        world.setLayerCollision(marker, i, i == load);
        world.setLayerCollision(claw, i, i == load);
    }
}

} // namespace hh
