// Materials: a colour and how it is lit. Shared materials are data assets ("Transparent", "ConeOrange")
// so that every renderer using one changes together; a renderer may also carry its own copy.
#pragma once

#include "platform/core/assets.h"
#include "platform/core/math.h"

namespace hh {

class Material : public DataAsset {
public:
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Light the surface gives off itself (lamps, glowing gates); added to the lit colour.
    Vec3 emission{0.0f};
    /// Drawn with alpha blending after the opaque surfaces.
    bool transparent = false;
    /// Painted stripes along the surface's length (lane markings); 0 for none.
    float stripeSpacing = 0.0f;
    Vec4 stripeColor{1.0f};
};

} // namespace hh
