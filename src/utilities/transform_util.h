// Copies another object's world pose onto its own object when a callback list asks (a sign put where
// a marker stands, a prop snapped onto a vehicle once it has moved).
#pragma once

#include "platform/core/component.h"

namespace hh {

class TransformUtil : public Component {
public:
    void SetPositionAndRotation(const Transform& targetPosition);
};

} // namespace hh
