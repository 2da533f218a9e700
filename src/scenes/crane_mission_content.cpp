/*
 * Checks a crane level's setup: each load and marker must lie within the hook's reach and keep its
 * distance from others of its kind. Problems are reported on the JSON entry concerned.
 */
#include "scenes/machine_mission_content.h"

#include "platform/core/math.h"
#include "scenes/machine_models.h"

#include <string>

namespace hh {

void checkCraneSetup(const LevelEntry& level, const JsonField& setup) {
    (void)level;
    const MachineSetup m = readMachineSetup(setup);
    // Height is ignored: a pose 3 m along x and 4 m along z from the crane is 5 m away.
    const auto reach = [&m](const GroundPose& p) {
        return glm::length(Vec2(p.position.x - m.machine.position.x, p.position.z - m.machine.position.z));
    };
    // The trolley runs from the near to the far limit: a load outside that ring can never be reached.
    const float nearest = kCraneNearLimit + 0.5f;
    const float farthest = kCraneFarLimit - 0.5f;
    const auto inReach = [&](const std::vector<GroundPose>& poses, const std::string& key) {
        const auto fields = setup.array(key);
        for (size_t i = 0; i < poses.size(); ++i) {
            const float r = reach(poses[i]);
            if (r < nearest || r > farthest)
                fields[i].fail("lies " + shownNumber(r) + " m from the crane; its hook reaches from " + shownNumber(nearest) +
                               " to " + shownNumber(farthest) + " m");
            // Comparing only with earlier entries tests each pair once and blames the later one.
            // Exactly 7 m passes.
            for (size_t j = 0; j < i; ++j) {
                const Vec3 d = poses[i].position - poses[j].position;
                if (glm::length(Vec2(d.x, d.z)) < 7.0f) fields[i].fail("overlaps another (keep 7 m apart)");
            }
        }
    };
    inReach(m.loads, "loads");
    inReach(m.markers, "markers");
}

} // namespace hh
