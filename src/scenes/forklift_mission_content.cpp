/*
 * Checks a forklift level's layout for loads and markers that stand too close to the machine, the
 * start or each other, and reports the item at fault.
 */
#include "scenes/machine_mission_content.h"

#include "platform/core/math.h"

namespace hh {

void checkForkliftSetup(const LevelEntry& level, const JsonField& setup) {
    const MachineSetup m = readMachineSetup(setup);
    // The forklift needs room to turn between what it fetches and where it sets it down.
    const auto apart = [](const GroundPose& a, const GroundPose& b) {
        // Height is left out: points at (0, 5, 0) and (3, 0, 4) count as 5 m apart.
        return glm::length(Vec2(a.position.x - b.position.x, a.position.z - b.position.z));
    };
    const auto loads = setup.array("loads");
    const auto markers = setup.array("markers");
    for (size_t i = 0; i < m.loads.size(); ++i) {
        if (apart(m.loads[i], m.machine) < 4.0) loads[i].fail("lies on the forklift (keep 4 m clear of it)");
        if (apart(m.markers[i], level.start) < 8.0) markers[i].fail("lies under the player's vehicle (keep 8 m clear of the start)");
        // Comparing only with earlier items tests each pair once and never an item with itself.
        for (size_t j = 0; j < i; ++j) {
            if (apart(m.loads[i], m.loads[j]) < 2.5) loads[i].fail("overlaps another load (keep 2.5 m apart)");
            if (apart(m.markers[i], m.markers[j]) < 2.5) markers[i].fail("overlaps another marker (keep 2.5 m apart)");
        }
    }
}

} // namespace hh
