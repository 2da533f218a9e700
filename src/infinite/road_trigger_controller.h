// RoadTriggerController: switches the exit triggers of one road-set piece; the exit just driven
// through is off and every other exit is on.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace hh {

class SceneObject;

class RoadTriggerController : public Component {
public:
    Ref<SceneObject> StraightTrigger, BackTrigger, LeftTrigger, RightTrigger;
    bool enableBackTrigger = false;
    bool IsThisCurveRoad = false;

    void disableStraightTrigger() { only(StraightTrigger); }
    void disableBackTrigger() { only(BackTrigger); }
    void disableLeftTrigger() { only(LeftTrigger); }
    void disableRightTrigger() { only(RightTrigger); }

    void start() override;

private:
    void enableAll();
    void only(const Ref<SceneObject>& off);
};

} // namespace hh
