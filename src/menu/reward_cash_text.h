// The label on a rewarded-video button: the cash a watched video pays, "+ 2000" unless the remote
// configuration stored another amount.
#pragma once

#include "platform/core/component.h"

namespace hh {

class RewardCashText : public Component {
public:
    void onEnable() override;
};

} // namespace hh
