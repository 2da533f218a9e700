// A hose drawn between two points: each frame its object sits halfway between the two ends, faces
// from one to the other and is stretched to their distance (its shape is one unit long).
#pragma once

#include "platform/core/component.h"

namespace hh {

class HoseLine : public Component {
public:
    Ref<Transform> from, to;
    /// Height of the hose above each end.
    float lift = 1.6f;

    void lateUpdate() override;
};

} // namespace hh
