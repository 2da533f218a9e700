// PMTriggerEnterEventCaller: a scripted volume of a portrait course that runs its callbacks when the
// player drives into it.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

namespace hh {

class PMTriggerEnterEventCaller : public Component {
public:
    CallbackList toDoOnPlayerEnter;
    bool destroyObjectAfterInvocation = false;

    void onTriggerEnter(Collider& other) override;
};

} // namespace hh
