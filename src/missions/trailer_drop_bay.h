// The bay a trailer is delivered to: once the rig has come to rest with the trailer in the bay for a
// moment, the trailer is dropped there (its drop event raised) and the delivery is done, once.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

namespace hh {

class GameEvent;
class VehicleTrailer;

class TrailerDropBay : public Component {
public:
    Ref<VehicleTrailer> trailer;
    /// Heard by the trailer's DetachTrailer.
    Ref<GameEvent> dropEvent;
    /// How far from the bay's middle the trailer may stand, metres.
    float radius = 14.0f;
    /// Seconds the rig must stand still in the bay.
    float settleTime = 1.0f;
    CallbackList onDropped;

    bool dropped() const { return m_dropped; }
    /// The trailer is coupled and stands in the bay now.
    bool trailerInBay() const;

    void update() override;

private:
    float m_still = 0.0f;
    bool m_dropped = false;
};

} // namespace hh
