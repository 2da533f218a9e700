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
    /// A facade painted on the upright faces: x the width of a window bay, y a storey's height (in
    /// metres, 0 for no windows), z how many windows are lit at night (0 to 1). The windows are
    /// glass that takes the sky's colour.
    Vec4 facade{0.0f};
};

} // namespace hh
