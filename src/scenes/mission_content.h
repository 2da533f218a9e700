// What a level's mission may be and how its own layout ("missionSetup" in levels.json) is checked.
// Each kind of mission checks its layout in a file of its own; this file only dispatches.
#pragma once

#include "scenes/content.h"
#include "scenes/content_reader.h"

#include <string>
#include <vector>

namespace hh {

/// The mission kinds a level may name, "none" first.
const std::vector<std::string>& missionKinds();

/// Checks the level's "missionSetup" (`setup` is that field, or an empty object when the level has none);
/// throws ContentError naming the file, the level and the field.
void checkMissionSetup(const LevelEntry& level, const JsonField& setup);

} // namespace hh
