// The detail textures the renderer makes at start: the same every run, repeating without a seam, keeping
// a surface's colour on average, and drawn as they are meant (mortar between bricks, joints between slabs).
#include "platform/render/procedural_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace hh {
namespace {

constexpr int kSize = 128; // small enough to be quick; the structure scales with the size

float lum(const DetailImage& im, int x, int y) { return im.texels[static_cast<std::size_t>((y % im.size) * im.size + (x % im.size))]; }

/// Mean brightness of the 4 by 4 block of texels from (x, y): the averaging hides the texel grain,
/// which no seam test should count.
float block(const DetailImage& im, int x, int y) {
    float sum = 0.0f;
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) sum += lum(im, x + dx, y + dy);
    return sum / 16.0f;
}

struct Kind {
    DetailTexture kind;
    const char* name;
};
const Kind kKinds[] = {{DetailTexture::Brick, "brick"}, {DetailTexture::Asphalt, "asphalt"}, {DetailTexture::Paving, "paving"},
                       {DetailTexture::Grass, "grass"}, {DetailTexture::Concrete, "concrete"}};

TEST(ProceduralTextures, EachIsTheSameEveryRunKeepsTheColourOnAverageAndRepeatsWithoutASeam) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const DetailImage im = makeDetailTexture(k.kind, kSize);
        ASSERT_EQ(im.size, kSize);
        ASSERT_EQ(im.texels.size(), static_cast<std::size_t>(kSize * kSize));
        EXPECT_EQ(im.texels, makeDetailTexture(k.kind, kSize).texels) << "made the same way every time";
        double sum = 0;
        for (const std::uint8_t t : im.texels) sum += t;
        EXPECT_NEAR(sum / (kSize * kSize), 128.0, 1.0) << "keeps the surface's colour on average";

        // Across the tile's edge (the last 4-texel block column next to the first, and the same for rows)
        // the texture changes no more than it does anywhere inside it.
        const int blocks = kSize / 4;
        const auto step = [&](int b, bool across) {
            float d = 0.0f;
            for (int t = 0; t < kSize; t += 4) {
                const int b2 = (b + 1) % blocks;
                d += across ? std::abs(block(im, b2 * 4, t) - block(im, b * 4, t)) : std::abs(block(im, t, b2 * 4) - block(im, t, b * 4));
            }
            return d / static_cast<float>(blocks);
        };
        for (const bool across : {true, false}) {
            float inside = 0.0f;
            for (int b = 0; b + 1 < blocks; ++b) inside = std::max(inside, step(b, across));
            EXPECT_LE(step(blocks - 1, across), inside * 1.05f + 0.5f) << (across ? "left and right edges" : "top and bottom edges") << " meet";
        }
    }
}

TEST(ProceduralTextures, BricksLieInCoursesOfDarkerMortarAndEachHasItsOwnShade) {
    const DetailImage im = makeDetailTexture(DetailTexture::Brick, kSize);
    const int course = kSize / 16, length = kSize / 4;
    for (int row = 0; row < 16; ++row) {
        SCOPED_TRACE("course " + std::to_string(row));
        // The bed joint: the course's top texel row, darker than the middle of the course.
        float joint = 0.0f, middle = 0.0f;
        for (int x = 0; x < kSize; ++x) {
            joint += lum(im, x, row * course) / kSize;
            middle += lum(im, x, row * course + course / 2) / kSize;
        }
        EXPECT_LT(joint, middle * 0.75f);
        // Head joints half a brick along from one course to the next.
        const int offset = (row % 2) * (length / 2);
        float head = 0.0f, inBrick = 0.0f;
        for (int b = 0; b < 4; ++b) {
            head += lum(im, (b * length - offset + kSize) % kSize, row * course + course / 2) / 4.0f;
            inBrick += lum(im, (b * length - offset + length / 2 + kSize) % kSize, row * course + course / 2) / 4.0f;
        }
        EXPECT_LT(head, inBrick * 0.8f);
    }
    // The bricks' own shades (the middle of each brick) differ from brick to brick.
    float lo = 255.0f, hi = 0.0f;
    for (int row = 0; row < 16; ++row)
        for (int b = 0; b < 4; ++b) {
            float mean = 0.0f;
            const int x0 = (b * length - (row % 2) * (length / 2) + kSize) % kSize + length / 4;
            for (int dx = 0; dx < length / 2; ++dx)
                for (int dy = 2; dy < course - 1; ++dy) mean += lum(im, x0 + dx, row * course + dy);
            mean /= static_cast<float>((length / 2) * (course - 3));
            lo = std::min(lo, mean);
            hi = std::max(hi, mean);
        }
    EXPECT_GT(hi - lo, 25.0f);
}

} // namespace
} // namespace hh
