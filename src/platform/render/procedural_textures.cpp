#include "platform/render/procedural_textures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace hh {

namespace {

/// A well-mixed 32-bit hash of a lattice point (every texture's randomness comes from it, so the tiles
/// are the same on every run and machine).
std::uint32_t hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

/// In [0, 1).
float random01(int x, int y, std::uint32_t seed) { return static_cast<float>(hash(x, y, seed) >> 8) / 16777216.0f; }

int wrap(int i, int period) { return ((i % period) + period) % period; }

/// Smooth value noise in [0, 1) over the tile (u, v in [0, 1)), `period` cells across, repeating at the
/// tile's edges.
float noise(float u, float v, int period, std::uint32_t seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const auto at = [&](int dx, int dy) { return random01(wrap(ix + dx, period), wrap(iy + dy, period), seed); };
    const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
    const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
    return top + (bottom - top) * fy;
}

/// Octaves of `noise`, each twice as fine and half as strong; in [0, 1).
float fractal(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0.0f, weight = 0.0f, amplitude = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * noise(u, v, period << o, seed + static_cast<std::uint32_t>(o) * 101u);
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

float smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

/// The mortar or joint line width in texels: a hair under a centimetre on a brick tile of a metre.
int lineWidth(int size) { return std::max(1, size / 128); }

float brick(int x, int y, int size, float u, float v) {
    const int course = size / 16, length = size / 4, m = lineWidth(size);
    const int row = y / course;
    const int shifted = x + (row % 2) * (length / 2); // every other course half a brick along
    const int column = wrap(shifted / length, 4);
    const float grain = (random01(x, y, 11) - 0.5f) * 0.1f + (noise(u, v, 64, 12) - 0.5f) * 0.08f;
    if (y % course < m || shifted % length < m) return 0.58f + grain;
    // Each brick its own shade, a little lighter or darker; one in nine burnt dark.
    const float tone = (0.86f + 0.26f * random01(column, row, 13)) * (random01(column, row, 14) < 0.11f ? 0.8f : 1.0f);
    return tone + grain;
}

float asphalt(int x, int y, float u, float v) {
    float t = 1.0f + (random01(x, y, 21) - 0.5f) * 0.16f;   // the grain, texel by texel
    t += (noise(u, v, 64, 22) - 0.5f) * 0.1f;               // fine stones
    t += (noise(u, v, 16, 23) - 0.5f) * 0.08f;              // wear
    t -= 0.15f * smooth(0.62f, 0.78f, fractal(u, v, 4, 4, 24)); // a few darker patches (repairs, oil)
    if (random01(x, y, 25) > 0.975f) t += 0.22f;            // light chips of stone
    return t;
}

/// Square slabs, `slabs` a side, whose joints lie half a slab in from the tile's edges.
float slabs(int x, int y, int size, float u, float v, int slabs, std::uint32_t seed, float spread, float stains) {
    const int slab = size / slabs, m = lineWidth(size);
    const int sx = x + slab / 2, sy = y + slab / 2;
    const float grain = (random01(x, y, seed) - 0.5f) * 0.12f + (noise(u, v, 32, seed + 1) - 0.5f) * 0.08f;
    if (sx % slab < m || sy % slab < m) return 0.62f + grain * 0.5f;
    float t = 1.0f - spread * 0.5f + spread * random01(wrap(sx / slab, slabs), wrap(sy / slab, slabs), seed + 2) + grain;
    t += (noise(u, v, 8, seed + 3) - 0.5f) * 0.08f;
    t -= stains * smooth(0.58f, 0.75f, fractal(u, v, 4, 3, seed + 4));
    return t;
}

float grass(int x, int y, float u, float v) {
    // Blades: texel noise, a little longer one way, so the sward has a lie.
    const float blade = 0.6f * random01(x, y, 41) + 0.4f * random01(x, y / 3, 42);
    const float clump = fractal(u, v, 8, 3, 43);
    // Light and dark clumps (the renderer turns the light ones yellower, the dark ones bluer: two
    // greens), broken up by the blades.
    const float dark = smooth(0.38f, 0.62f, clump + (blade - 0.5f) * 0.35f);
    return (0.82f + 0.36f * blade) * (1.12f - 0.24f * dark) * (1.0f + (noise(u, v, 2, 44) - 0.5f) * 0.16f);
}

float texel(DetailTexture kind, int x, int y, int size) {
    // Where the texel's middle lies on the tile, 0 to 1 each way (for the noises).
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
    switch (kind) {
    case DetailTexture::Brick: return brick(x, y, size, u, v);
    case DetailTexture::Asphalt: return asphalt(x, y, u, v);
    case DetailTexture::Paving: return slabs(x, y, size, u, v, 4, 31, 0.16f, 0.06f);
    case DetailTexture::Grass: return grass(x, y, u, v);
    case DetailTexture::Concrete: return slabs(x, y, size, u, v, 2, 51, 0.1f, 0.16f);
    case DetailTexture::None: break;
    }
    throw std::invalid_argument("no detail texture of this kind");
}

} // namespace

DetailImage makeDetailTexture(DetailTexture kind, int size) {
    if (size < 64 || (size & (size - 1)) != 0) throw std::invalid_argument("a detail texture's size is a power of two from 64");
    const auto count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    std::vector<float> values(count);
    double sum = 0.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float v = texel(kind, x, y, size);
            values[static_cast<std::size_t>(y * size + x)] = v;
            sum += v;
        }
    }
    // Scaled to a mean of exactly one (128): far off the surface keeps its own colour.
    const auto scale = static_cast<float>(static_cast<double>(count) / sum);
    DetailImage out;
    out.size = size;
    out.texels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        out.texels[i] = static_cast<std::uint8_t>(std::clamp(std::lround(values[i] * scale * 128.0f), 0l, 255l));
    return out;
}

DetailImage halved(const DetailImage& image) {
    DetailImage out;
    out.size = std::max(1, image.size / 2);
    out.texels.resize(static_cast<std::size_t>(out.size) * static_cast<std::size_t>(out.size));
    const auto at = [&](int x, int y) {
        return static_cast<int>(image.texels[static_cast<std::size_t>(std::min(y, image.size - 1) * image.size + std::min(x, image.size - 1))]);
    };
    for (int y = 0; y < out.size; ++y)
        for (int x = 0; x < out.size; ++x)
            out.texels[static_cast<std::size_t>(y * out.size + x)] =
                static_cast<std::uint8_t>((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4);
    return out;
}

} // namespace hh
