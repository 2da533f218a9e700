// The part of the bot that plays a level's mission (coupling a trailer, loading cars, working a crane...).
// It presses the same controls as a player. While it drives, the route driver stands down; in between it
// drives the level's route as on any other level.
#pragma once

#include "platform/core/component.h"

#include <string>

namespace hh {

class MissionBot : public Component {
public:
    /// True while the mission's own moves need the controls (the route driver then leaves them alone).
    virtual bool drivesNow() const = 0;
    /// What it is doing, for traces.
    virtual std::string describeState() const { return {}; }
};

} // namespace hh
