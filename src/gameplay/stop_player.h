// Stops the active player vehicle, freezes it, and glides it back onto a checkpoint (resets) or into
// a parking bay. Every operation acts on the vehicle the vehicle registry holds as the player's.
#pragma once

#include "platform/core/component.h"

namespace hh {

class StopPlayer : public Component {
public:
    StopPlayer();

    void StopPlayerVelocity();
    void StopPlayerVelocityInTime(float timeToStop);
    void StopPlayerKinematic(float delay);
    /// Freezes the vehicle, glides it onto `positionToSet` over 1 s and releases it 2 s after the call.
    void StopPlayerKinematic(Transform& positionToSet);
    /// The same glide, but the vehicle stays frozen and takes no input.
    void StopPlayerStayKinematic(Transform& positionToSet);
    void NonKinematic();
};

} // namespace hh
