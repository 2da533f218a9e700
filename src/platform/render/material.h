// Materials: a colour and how it is lit. Shared materials are data assets ("Transparent", "ConeOrange")
// so that every renderer using one changes together; a renderer may also carry its own copy.
#pragma once

#include "platform/core/assets.h"
#include "platform/core/math.h"

namespace hh {

/// The fine grain a surface shows near by, from textures the renderer makes at start (no image files):
/// laid over the colour in world space, flat on the ground and along the face on walls.
enum class DetailTexture : int {
    None,
    Brick,    // courses of bricks, each its own shade, in darker mortar
    Asphalt,  // fine grain with a few darker patches
    Paving,   // square slabs with joints (pavements and kerbs)
    Grass,    // blades in two greens, in clumps
    Concrete, // large cast slabs with thin joints and stains (yards and lots)
};
inline constexpr int kDetailTextureKinds = 5; // the kinds above, less None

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
    /// The detail texture over the colour (on average it keeps the colour), and the metres one tile
    /// of it covers each way (a brick tile holds 4 bricks by 16 courses).
    DetailTexture detail = DetailTexture::None;
    float detailScale = 1.0f;
};

} // namespace hh
