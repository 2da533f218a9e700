// The detail textures the renderer makes at start instead of loading images: brick, asphalt, paving,
// grass and concrete, each a square tile that repeats without a seam.
#pragma once

#include "platform/render/material.h"

#include <cstdint>
#include <vector>

namespace hh {

/// The side of each detail tile in texels (a power of two).
inline constexpr int kDetailTextureSize = 256;

struct DetailImage {
    int size = 0;
    /// size * size texels, rows from the top, a byte each: a multiplier of the surface's brightness.
    /// 128 keeps it, and the mean over the tile is 128, so that far off, where the tile is averaged
    /// away, a surface keeps its colour.
    std::vector<std::uint8_t> texels;
};

/// The tile of `kind` (not None) at `size` texels a side (a power of two, 64 or more): the same on
/// every run. Bricks are 4 to a row and 16 courses high, staggered by half a brick, with the mortar at
/// the top and left of each; paving is 4 by 4 slabs and concrete 2 by 2, with their joints half a slab
/// in from the tile's edges.
DetailImage makeDetailTexture(DetailTexture kind, int size = kDetailTextureSize);

/// The next mipmap of `image` (half its size, of at least one texel): each texel the mean of four.
DetailImage halved(const DetailImage& image);

} // namespace hh
