// Rounded interface fills: the pixels of a rounded rectangle, no more and no fewer, cut into pieces
// that stay inside their corner or their strip (a fan of long thin triangles across the whole
// rectangle costs a tiled software rasteriser dear), and nothing under a part a solid fill covers.
#include "fixtures/ui_paint_frame.h"

#include "platform/render/round_rect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hh::test {
namespace {

float area(const DrawnTriangle& t) {
    return 0.5f * std::abs((t[1].pos.x - t[0].pos.x) * (t[2].pos.y - t[0].pos.y) -
                           (t[2].pos.x - t[0].pos.x) * (t[1].pos.y - t[0].pos.y));
}
/// Area weighted by how opaque each triangle is at its corners (the smoothed rim counts half).
float coveredArea(const DrawnFrame& f) {
    float sum = 0.0f;
    for (const DrawnTriangle& t : f.triangles) sum += area(t) * (t[0].color.w + t[1].color.w + t[2].color.w) / 3.0f;
    return sum;
}
float roundedArea(float w, float h, float r, int roundCorners) {
    return w * h - static_cast<float>(roundCorners) * (1.0f - 3.14159265f / 4.0f) * r * r;
}

struct Case {
    const char* name;
    ImVec2 min, max;
    float rounding;
    ImDrawFlags flags;
    int roundCorners;
    bool smooth;
};

TEST(RoundRect, FillsTheRoundedRectangleInPiecesThatStayInTheirCornerOrStrip) {
    const Case cases[] = {
        {"a panel", {100, 100}, {500, 260}, 22.0f, 0, 4, true},
        {"a panel without edge smoothing", {100, 100}, {500, 260}, 22.0f, 0, 4, false},
        {"a bar along the top edge", {0, 0}, {1280, 60}, 10.0f, ImDrawFlags_RoundCornersBottom, 2, true},
        {"one round corner", {40, 40}, {240, 140}, 16.0f, ImDrawFlags_RoundCornersTopLeft, 1, true},
        {"a pill as round as it is tall", {10, 10}, {210, 50}, 20.0f, 0, 4, true},
        {"square corners", {10, 10}, {110, 60}, 0.0f, 0, 0, true},
    };
    SoftwareUiFrame ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float w = c.max.x - c.min.x, h = c.max.y - c.min.y;
        const float r = std::min({c.rounding, 0.5f * w - 1.0f, 0.5f * h - 1.0f});
        const DrawnFrame f = ui.draw([&](ImDrawList& list) {
            if (!c.smooth) list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
            fillRoundRect(list, c.min, c.max, IM_COL32(200, 40, 40, 255), c.rounding, c.flags);
        });
        ASSERT_FALSE(f.empty());
        const float expected = roundedArea(w, h, std::max(r, 0.0f), c.roundCorners);
        EXPECT_NEAR(coveredArea(f), expected, expected * 0.004f + 2.0f) << "no gap and no piece drawn twice";
        for (const DrawnTriangle& t : f.triangles) {
            // A piece is half of a strip (two of its edges along the axes), a corner's wedge, or a bit of
            // the rim: never a sliver across the whole fill, as the fan of one corner is.
            int axisEdges = 0;
            float longestSlanted = 0.0f;
            for (int k = 0; k < 3; ++k) {
                const Vec2 d = t[(k + 1) % 3].pos - t[k].pos;
                if (std::min(std::abs(d.x), std::abs(d.y)) <= 1.01f) ++axisEdges; // the rim is a pixel wide
                else longestSlanted = std::max(longestSlanted, glm::length(d));
            }
            if (axisEdges < 2) {
                EXPECT_LE(longestSlanted, std::max(r, 1.0f) * 1.5f + 1.0f) << "a slanted edge across the fill";
            }
            for (const DrawnVertex& v : t) {
                EXPECT_GE(v.pos.x, c.min.x - 0.51f);
                EXPECT_LE(v.pos.x, c.max.x + 0.51f);
                EXPECT_GE(v.pos.y, c.min.y - 0.51f);
                EXPECT_LE(v.pos.y, c.max.y + 0.51f);
            }
        }
    }
}

TEST(RoundRect, LeavesOutThePartASolidFillDrawnOverItCovers) {
    SoftwareUiFrame ui;
    const ImVec2 min{100, 100}, max{500, 300};
    const ImVec4 hidden = coveredInside({110, 110}, {490, 290}, 20.0f);
    const DrawnFrame f = ui.draw([&](ImDrawList& list) { fillRoundRect(list, min, max, IM_COL32(0, 0, 0, 255), 24.0f, 0, hidden); });
    const float whole = roundedArea(400, 200, 24.0f, 4);
    const float gap = (hidden.z - hidden.x) * (hidden.w - hidden.y);
    EXPECT_NEAR(coveredArea(f), whole - gap, whole * 0.004f + 2.0f);
    for (const DrawnTriangle& t : f.triangles) {
        const Vec2 centre = (t[0].pos + t[1].pos + t[2].pos) / 3.0f;
        const bool inside = centre.x > hidden.x && centre.x < hidden.z && centre.y > hidden.y && centre.y < hidden.w;
        EXPECT_FALSE(inside) << "a piece under the covered part at " << centre.x << ", " << centre.y;
    }
}

} // namespace
} // namespace hh::test
