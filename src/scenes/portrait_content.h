// The courses of the portrait parking game, read from content/portrait_levels.json. Rows of
// obstacles are written as a path and a spacing; each placed obstacle hurts once.
#pragma once

#include "scenes/content.h"

#include <string_view>
#include <vector>

namespace hh {


/// Largest course side: a course is small, and its area's ground is built to hold it.
inline constexpr float kPortraitCourseLimit = 150.0f;

/// Reads the courses from the text of a file called `shownName`; throws ContentError naming the
/// level and the field.
std::vector<PortraitLevelEntry> readPortraitLevels(std::string_view text, const std::string& shownName);

} // namespace hh
