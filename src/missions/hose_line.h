// A hose drawn between two points: each frame its object sits halfway between the two ends, faces
// from one to the other and is stretched to their distance (its shape is one unit long).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hh {

class HoseLine : public Component {
public:
    Ref<Transform> from, to;
    /// Where the hose is fixed, in each end's own frame (a truck's side, up by its tank).
    Vec3 fromLocal{0.0f}, toLocal{0.0f};

    void lateUpdate() override;
};

} // namespace hh
