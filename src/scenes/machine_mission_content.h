// The layout of a forklift or crane level ("missionSetup" in levels.json):
//   {"machine": {"position": [x, z], "yaw": deg},
//    "loads":   [{"position": [x, z], "yaw": deg}, ...],
//    "markers": [{"position": [x, z], "yaw": deg}, ...]}   one marker for each load
// The forklift stands at "machine"; the crane's foot stands there, and every load and marker lies
// within the reach of its trolley.
#pragma once

#include "scenes/content.h"
#include "scenes/content_reader.h"

#include <vector>

namespace hh {

struct MachineSetup {
    GroundPose machine;
    std::vector<GroundPose> loads;
    std::vector<GroundPose> markers;
};

inline constexpr int kMaxMachineLoads = 4;

/// Reads a layout; throws ContentError naming the file, the level and the field.
MachineSetup readMachineSetup(const JsonField& setup);
/// A layout that has been checked already (the level's own copy).
MachineSetup machineSetupOf(const LevelEntry& level);

void checkForkliftSetup(const LevelEntry& level, const JsonField& setup);
void checkCraneSetup(const LevelEntry& level, const JsonField& setup);

} // namespace hh
