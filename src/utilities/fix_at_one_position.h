// Pins its object to the local position it started at: a sign on a vehicle that physics or an
// animation would otherwise push about stays where the scene put it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hh {

class FixAtOnePosition : public Component {
public:
    void start() override;
    void update() override;

    const Vec3& startingPosition() const { return startPos; }

private:
    Vec3 startPos{0.0f};
};

} // namespace hh
