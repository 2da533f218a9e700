// RoadsGenerator: on each exit trigger of a road-set piece. When the player drives into it, it
// creates the next piece there (a junction on the fourth piece and then every third, never a bend
// after a bend), destroys the oldest so that two pieces live, or, driving back through the oldest
// piece, replaces the newest instead.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>

namespace hh {

class RoadTriggerController;
class Transform;

class RoadsGenerator : public Component {
public:
    Ref<RoadTriggerController> roadTC;
    Ref<Transform> PositionOfNextRoadSetToCreate, PositionOfNextBendRoadSetToCreate;
    /// 0 straight, 1 back, 2 left, any other value right.
    int whichTrigger = 0;
    std::string locationOfTemplates;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    /// What entering the trigger does, with the piece index drawn by the caller (tests pick it).
    void generate(int rolledIndex, int rolledStraight);
};

} // namespace hh
