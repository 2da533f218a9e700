// AudioListener: the ears of the scene, on the live camera's object. 3-D sounds fade with their
// distance from it; the newest enabled listener is the one used.
#pragma once

#include "platform/core/component.h"

namespace hh {

class AudioListener : public Component {
public:
    void onEnable() override;
    void onDisable() override;
};

} // namespace hh
