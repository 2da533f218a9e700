// What the interface painter draws: only shown widgets, in the interface's draw order; filled images
// cut to their fill; canvas-group fades in every vertex; labels placed, sized and clipped in their
// rectangles; an icon of its own for every picture the game uses; controls that show when they are
// held, checked or locked; and the gameplay scene's interface in a real window.
#include "fixtures/engine_fixture.h"
#include "fixtures/game_fixture.h"
#include "fixtures/render_scene.h"
#include "fixtures/temp_dir.h"
#include "fixtures/ui_paint_frame.h"

#include "platform/app/windowed_host.h"
#include "platform/device/device.h"
#include "platform/render/display.h"
#include "platform/render/ui_painter.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_system.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace hh::test {
namespace {

using ImageWidget = ::hh::Image;
using Png = ::hh::test::Image;

// Vertex colours are stored in 8 bits a channel, so a colour comes back rounded: 0.55 returns as
// 140 / 255 = 0.549. The default slack is two and a half such steps.
bool sameColor(const Vec4& a, const Vec4& b, float tolerance = 2.5f / 255.0f) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance &&
           std::abs(a.w - b.w) <= tolerance;
}
// Both alphas are set to zero before comparing, so a faded widget still matches its own colour.
bool sameRgb(const Vec4& a, const Vec4& b) { return sameColor({a.x, a.y, a.z, 0.0f}, {b.x, b.y, b.z, 0.0f}); }
// The weights add up to 1, so white gives 1 and brightness can be compared on a scale from 0 to 1.
float luminance(const Vec4& c) { return 0.299f * c.x + 0.587f * c.y + 0.114f * c.z; }
// Grey gives 0 because its channels are equal, and black is caught before the division. The yellow
// (0.96, 0.72, 0.12) gives 0.84 / 0.96 = 0.875.
float saturation(const Vec4& c) {
    const float hi = std::max({c.x, c.y, c.z}), lo = std::min({c.x, c.y, c.z});
    return hi > 0.0f ? (hi - lo) / hi : 0.0f;
}

/// The colour a player sees at a point: that of the last triangle drawn over it (blending aside).
Vec4 colorAt(const DrawnFrame& f, Vec2 p) {
    // This stays fully transparent when no triangle covers the point.
    Vec4 seen{0.0f};
    // The sign tells on which side of the line from a to b the point q lies. Triangles may be
    // wound either way, so a point is inside when all three signs agree, and zero counts so that a
    // point on a shared edge is not lost.
    const auto side = [](Vec2 a, Vec2 b, Vec2 q) { return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x); };
    for (const DrawnTriangle& t : f.triangles) {
        const float d0 = side(t[0].pos, t[1].pos, p), d1 = side(t[1].pos, t[2].pos, p), d2 = side(t[2].pos, t[0].pos, p);
        const bool inside = (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
        // Triangles with corners of different colours are passed over, as ImGui's soft edges are:
        // their colour at the point would be a blend that no single corner gives.
        if (inside && t[0].color.w > 0.0f && sameColor(t[0].color, t[1].color) && sameColor(t[0].color, t[2].color)) seen = t[0].color;
    }
    return seen;
}

// A filter for bounds() that measures the whole frame, whatever its colours.
bool anyVertex(const DrawnVertex&) { return true; }

/// An engine with the interface system and the painter, and a window-less ImGui frame to paint into.
class UiPainterTest : public EngineTest {
protected:
    // The base class has made the engine before these initialisers run, and members are set up in
    // the order of their declaration, so the interface system is added before the painter.
    UiPainterTest() : ui(engine->addSystem<UiSystem>(*engine)), painter(engine->addSystem<UiPainter>(*engine)) {}

    /// A new empty scene with one canvas (1920 x 1080 reference units on the 1280 x 720 screen).
    Canvas& freshCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        // The number goes up with each call, so every case of a loop gets a scene of its own. The
        // helpers below build in the active scene, which is why they must be called after this
        // one.
        loadScene(++m_scenes, [](Scene&) {});
        return canvas(name, sortOrder);
    }
    Canvas& canvas(const std::string& name, int sortOrder) {
        auto& c = engine->scenes().activeScene()->createObject(name).addComponent<Canvas>();
        c.sortOrder = sortOrder;
        return c;
    }
    /// An object centred `pos` units from its parent's centre.
    RectTransform& place(const std::string& name, Component& parent, Vec2 pos, Vec2 size) {
        auto& rt = engine->scenes().activeScene()->createObject(name, &parent.sceneObject()).addComponent<RectTransform>();
        rt.place(Vec2{0.5f}, Vec2{0.5f}, pos, size);
        return rt;
    }
    ImageWidget& image(const std::string& name, Component& parent, Vec2 pos, Vec2 size, const Vec4& color,
                       const std::string& sprite = "") {
        auto& img = place(name, parent, pos, size).sceneObject().addComponent<ImageWidget>();
        img.color = color;
        img.sprite = sprite;
        return img;
    }
    Text& label(const std::string& name, Component& parent, Vec2 pos, Vec2 size, const std::string& text, int fontSize,
                const Vec4& color) {
        auto& t = place(name, parent, pos, size).sceneObject().addComponent<Text>();
        t.text = text;
        t.fontSize = fontSize;
        t.color = color;
        return t;
    }
    DrawnFrame paint() {
        // Each call paints a new frame from the widgets' state at that moment. A test sets the
        // state first, paints, and keeps the result if it wants to compare it with a later one.
        return frame.draw([&](ImDrawList& list) { painter.paint(list); });
    }
    // The result is in screen pixels with y growing downwards, like the drawn vertices, so the two
    // compare directly. The component's object must have a RectTransform.
    static UiRect rectOf(const Component& c) { return c.getComponent<RectTransform>()->screenRect(); }

    UiSystem& ui;
    UiPainter& painter;
    SoftwareUiFrame frame;

private:
    int m_scenes = 0;
};

TEST_F(UiPainterTest, HiddenWidgetsAndThoseUnderADisabledCanvasDrawNothing) {
    struct Parts {
        Canvas* root;
        SceneObject* inner; // a nested canvas holding the panel
        ImageWidget* panel;
        ImageWidget* icon;
        Text* label;
    };
    struct Case {
        const char* how;
        std::function<void(Parts&)> hide;
        bool drawn;
    };
    // The first case hides nothing and must draw; without it, a painter that drew nothing at all
    // would pass every other case.
    const Case cases[] = {
        {"nothing hidden", [](Parts&) {}, true},
        {"the panel's object is inactive", [](Parts& p) { p.panel->sceneObject().setActive(false); }, false},
        {"each widget is disabled",
         [](Parts& p) {
             // All three are switched off one by one because the case expects a frame with nothing
             // in it: a single widget left on would fail it.
             p.panel->setEnabled(false);
             p.icon->setEnabled(false);
             p.label->setEnabled(false);
         },
         false},
        {"the root canvas is disabled", [](Parts& p) { p.root->setEnabled(false); }, false},
        {"a nested canvas is disabled", [](Parts& p) { p.inner->getComponent<Canvas>()->setEnabled(false); }, false},
        {"a canvas group fades it out", [](Parts& p) { p.inner->addComponent<CanvasGroup>().alpha = 0.0f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Parts p;
        p.root = &freshCanvas();
        // The chain is root canvas, inner object with its own canvas, panel, then icon and label
        // under the panel. Hiding any link above must therefore take all three widgets away.
        RectTransform& inner = place("Inner", *p.root, Vec2{0.0f}, {1000, 600});
        inner.sceneObject().addComponent<Canvas>();
        p.inner = &inner.sceneObject();
        p.panel = &image("Panel", inner, Vec2{0.0f}, {800, 400}, {0.1f, 0.1f, 0.2f, 0.9f}, "panel");
        p.icon = &image("Icon", *p.panel, {0, 60}, {120, 120}, {1, 1, 1, 1}, "star");
        p.label = &label("Label", *p.panel, {0, -100}, {700, 100}, "Level complete", 60, {1, 1, 1, 1});
        // The hiding comes last because it reaches into the finished tree through the pointers
        // gathered in Parts.
        c.hide(p);
        EXPECT_EQ(!paint().empty(), c.drawn);
    }
}

TEST_F(UiPainterTest, AFilledImageDrawsOnlyItsFilledPart) {
    using Fill = ImageWidget::FillMethod;
    struct Case {
        const char* sprite;
        Fill method;
        int origin;
        float amount;
    };
    // The table crosses both directions with both origins, drawn plain and with the bar picture,
    // and adds the two ends: 0 must leave nothing and 1 must reach the full rectangle.
    const Case cases[] = {
        {"", Fill::Horizontal, ImageWidget::kFillFromStart, 0.25f}, {"", Fill::Horizontal, ImageWidget::kFillFromEnd, 0.6f},
        {"bar", Fill::Horizontal, ImageWidget::kFillFromStart, 0.5f}, {"bar", Fill::Vertical, ImageWidget::kFillFromStart, 0.4f},
        {"", Fill::Vertical, ImageWidget::kFillFromEnd, 0.7f},         {"bar", Fill::Horizontal, ImageWidget::kFillFromStart, 0.0f},
        {"", Fill::Horizontal, ImageWidget::kFillFromStart, 1.0f},
    };
    const Vec4 green{0.3f, 0.9f, 0.35f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("sprite '") + c.sprite + "' fill " + std::to_string(c.amount));
        Canvas& root = freshCanvas();
        // At two thirds of a pixel per unit, the bar is 400 pixels wide and 100 high.
        ImageWidget& bar = image("Bar", root, Vec2{0.0f}, {600, 150}, green, c.sprite);
        bar.type = ImageWidget::Type::Filled;
        bar.fillMethod = c.method;
        bar.fillOrigin = c.origin;
        bar.fillAmount = c.amount;

        const UiRect r = rectOf(bar);
        UiRect want = r;
        if (c.method == Fill::Horizontal) {
            want.width = r.width * c.amount;
            // Filled from its end, the bar keeps its right edge: 0.6 of 400 pixels is 240, so the
            // fill starts 160 pixels in from the left.
            if (c.origin == ImageWidget::kFillFromEnd) want.x = r.x + r.width - want.width;
        } else {
            // A vertical fill from its start grows up from the bottom.
            want.height = r.height * c.amount;
            // Since y grows downwards, keeping the bottom edge means moving the top: 0.4 of 100
            // pixels leaves the lower 40, so the fill starts 60 pixels down.
            if (c.origin == ImageWidget::kFillFromStart) want.y = r.y + r.height - want.height;
        }
        // Counting only vertices in the bar's own green keeps any other shade out of the measured
        // bounds.
        const auto drawn = paint().bounds([&](const DrawnVertex& v) { return sameColor(v.color, green); });
        // The table holds a literal zero, so the exact comparison is reliable. Nothing can be
        // measured here, hence the early continue.
        if (c.amount == 0.0f) {
            EXPECT_FALSE(drawn) << "an empty bar shows nothing";
            continue;
        }
        ASSERT_TRUE(drawn);
        // One pixel of slack leaves room for soft edges and rounded positions.
        EXPECT_NEAR(drawn->min.x, want.x, 1.0f);
        EXPECT_NEAR(drawn->max.x, want.x + want.width, 1.0f);
        EXPECT_NEAR(drawn->min.y, want.y, 1.0f);
        EXPECT_NEAR(drawn->max.y, want.y + want.height, 1.0f);
    }
}

TEST_F(UiPainterTest, CanvasGroupAlphaReachesTheVertexColoursOfEveryKindOfWidget) {
    // The colour has an alpha of its own below 1, so the test shows that group fades multiply it
    // and do not replace it.
    const Vec4 orange{1.0f, 0.55f, 0.1f, 0.8f};
    struct Case {
        const char* what;
        std::function<void(Component& parent)> build;
    };
    const Case cases[] = {
        {"plain image", [&](Component& p) { image("Plain", p, Vec2{0.0f}, {300, 200}, orange); }},
        {"panel", [&](Component& p) { image("Panel", p, Vec2{0.0f}, {300, 200}, orange, "panel"); }},
        {"button",
         [&](Component& p) { image("Button", p, Vec2{0.0f}, {300, 120}, orange, "button").sceneObject().addComponent<Button>(); }},
        {"icon", [&](Component& p) { image("Star", p, Vec2{0.0f}, {200, 200}, orange, "star"); }},
        {"label", [&](Component& p) { label("Cash", p, Vec2{0.0f}, {400, 100}, "5000", 64, orange); }},
    };
    for (const Case& c : cases) {
        // With the inner group at 1 the outer fade acts alone; at 0.6 the two groups have to
        // multiply.
        for (const float innerAlpha : {1.0f, 0.6f}) {
            SCOPED_TRACE(std::string(c.what) + ", inner group alpha " + std::to_string(innerAlpha));
            Canvas& root = freshCanvas();
            RectTransform& outer = place("Dialogue", root, Vec2{0.0f}, {1200, 800});
            outer.sceneObject().addComponent<CanvasGroup>().alpha = 0.5f;
            RectTransform& inner = place("Box", outer, Vec2{0.0f}, {1000, 600});
            inner.sceneObject().addComponent<CanvasGroup>().alpha = innerAlpha;
            c.build(inner);

            float alpha = 0.0f;
            // The loop refers to a member of the temporary frame, which keeps that frame alive
            // until the loop is done. The highest alpha is taken because vertices on soft edges
            // fade towards zero and would hide the widget's true value.
            for (const DrawnTriangle& t : paint().triangles)
                for (const DrawnVertex& v : t)
                    if (sameRgb(v.color, orange)) alpha = std::max(alpha, v.color.w);
            // For the nested case this is 0.8 * 0.5 * 0.6 = 0.24. The slack is one and a half of
            // the 255 steps in which alpha is stored.
            EXPECT_NEAR(alpha, orange.w * 0.5f * innerAlpha, 1.5f / 255.0f);
        }
    }
}

TEST_F(UiPainterTest, TextIsSizedAlignedAndClippedInItsRect) {
    const Vec4 ink{0.1f, 0.1f, 0.12f, 1.0f};
    // Alpha is compared too, so a soft edge or a half-transparent shadow does not count as ink.
    const auto inked = [&](const DrawnVertex& v) { return sameColor(v.color, ink); };
    // On the 1280 x 720 screen a canvas unit is 2/3 of a pixel.
    const float pixelsPerUnit = 720.0f / 1080.0f;

    // The capital H is a fixed share of the font size, so its height tells the size in pixels.
    float heightAt30 = 0.0f;
    // The order matters: the pass with 60 divides by the height measured in the pass with 30.
    for (const int size : {30, 60}) {
        label("H", freshCanvas(), Vec2{0.0f}, {600, 200}, "H", size, ink);
        const auto h = paint().bounds(inked);
        ASSERT_TRUE(h);
        const float pixels = static_cast<float>(size) * pixelsPerUnit;
        // Size 30 is 20 pixels, so the H must be between 11 and 14.4 pixels high; size 60 is 40
        // pixels and gives 22 to 28.8.
        EXPECT_GT(h->height(), 0.55f * pixels);
        EXPECT_LT(h->height(), 0.72f * pixels);
        if (size == 30) {
            heightAt30 = h->height();
        } else {
            // Twice the font size must give about twice the height. Both sizes could pass the
            // wider limits above and still not scale together.
            EXPECT_NEAR(h->height() / heightAt30, 2.0f, 0.12f);
        }
    }

    struct Case {
        TextAnchor anchor;
        int column; // 0 left, 1 centre, 2 right
        int row;    // 0 upper, 1 middle, 2 lower
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 1, 0},  {TextAnchor::UpperRight, 2, 0},
        {TextAnchor::MiddleLeft, 0, 1},  {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::MiddleRight, 2, 1},
        {TextAnchor::LowerLeft, 0, 2},   {TextAnchor::LowerCenter, 1, 2},  {TextAnchor::LowerRight, 2, 2},
    };
    // This comes to 40 pixels, the unit for the limits below.
    const float fontPixels = 60.0f * pixelsPerUnit;
    // The second text has lines of unequal length. Its left and right bounds come from the longest
    // line, HHH, whichever way the shorter ones are aligned.
    for (const char* text : {"HH", "HH\nH\nHHH"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("'") + text + "' anchor " + std::to_string(static_cast<int>(c.anchor)));
            Text& t = label("Label", freshCanvas(), Vec2{0.0f}, {900, 600}, text, 60, ink);
            t.alignment = c.anchor;
            // The rectangle is 600 by 400 pixels, much larger than the text, so a wrong anchor
            // shifts the ink far beyond the slack allowed below.
            const UiRect r = rectOf(t);
            const auto b = paint().bounds(inked);
            ASSERT_TRUE(b);
            // These are the gaps between the ink and the four sides. A label at an edge has a
            // small gap there, and a centred one has equal gaps on opposite sides.
            const float left = b->min.x - r.x, right = r.x + r.width - b->max.x;
            const float top = b->min.y - r.y, bottom = r.y + r.height - b->max.y;
            // Letters keep a little side bearing, so "at the edge" means within a tenth of the font size.
            if (c.column == 0) { EXPECT_LT(left, 0.12f * fontPixels); }
            if (c.column == 1) { EXPECT_NEAR(left, right, 2.0f); }
            if (c.column == 2) { EXPECT_LT(right, 0.12f * fontPixels); }
            // A line of text is taller than its capitals, with room above and below them, so the
            // upper and lower rows are allowed 0.3 * 40 = 12 pixels where the sides get under 5.
            if (c.row == 0) { EXPECT_LT(top, 0.3f * fontPixels); }
            if (c.row == 1) { EXPECT_NEAR(top, bottom, 0.15f * fontPixels); }
            if (c.row == 2) { EXPECT_LT(bottom, 0.3f * fontPixels); }
            // A newline is enough to tell the two texts apart, as the one that has any has two.
            const bool threeLines = std::string(text).find('\n') != std::string::npos;
            if (threeLines) {
                // The ink covers two line steps and the height of one capital, so it must pass 80
                // pixels; lines drawn over one another would stay far below that.
                EXPECT_GT(b->height(), 2.0f * fontPixels) << "three lines, one under another";
            } else {
                EXPECT_LT(b->height(), fontPixels);
            }
        }
    }

    // Too long for its rect: cut at the rect's edges, drop shadow included.
    for (const Vec4& color : {ink, Vec4{1.0f, 1.0f, 1.0f, 1.0f}}) {
        // The letters are 60 pixels tall in a box of 160 by 40 pixels, so the text overflows in
        // both directions.
        Text& t = label("Title", freshCanvas(), Vec2{0.0f}, {240, 60}, "HEAVY HAUL", 90, color);
        const UiRect r = rectOf(t);
        const DrawnFrame f = paint();
        // All vertices are measured here, not just the ink, because a shadow that sticks out of
        // the box must be caught as well.
        const auto b = f.bounds(anyVertex);
        ASSERT_TRUE(b);
        EXPECT_GE(b->min.x, r.x - 0.01f);
        EXPECT_GE(b->min.y, r.y - 0.01f);
        EXPECT_LE(b->max.x, r.x + r.width + 0.01f);
        EXPECT_LE(b->max.y, r.y + r.height + 0.01f);
        // Staying inside the box is not enough, since text that was shrunk or left out would do so
        // too. The letters must be cut exactly at both sides.
        EXPECT_NEAR(b->min.x, r.x, 0.5f) << "the letters run to the left edge";
        EXPECT_NEAR(b->max.x, r.x + r.width, 0.5f) << "and to the right edge";
    }
}

TEST_F(UiPainterTest, WidgetsAreDrawnInTheOrderTheInterfaceListsThem) {
    // Made in an order unlike the drawing order: the dialogue canvas first, though it sorts above.
    Canvas& dialogues = freshCanvas("Dialogues", 10);
    Canvas& hud = canvas("Hud", 0);
    // The colours are far apart, so a triangle's colour is enough to tell which widget it belongs
    // to.
    const std::vector<std::pair<std::string, Vec4>> palette = {
        {"Box", {0.9f, 0.1f, 0.1f, 1}}, {"Gauge", {0.1f, 0.9f, 0.1f, 1}},  {"Needle", {0.1f, 0.1f, 0.9f, 1}},
        {"Map", {0.9f, 0.9f, 0.1f, 1}}, {"Hidden", {0.9f, 0.1f, 0.9f, 1}}, {"Dim", {0.1f, 0.9f, 0.9f, 1}},
    };
    // A name missing from the palette gives a fully transparent colour.
    const auto colorOf = [&](const std::string& name) {
        for (const auto& [n, c] : palette)
            if (n == name) return c;
        return Vec4{0.0f};
    };
    ImageWidget& dim = image("Dim", dialogues, Vec2{0.0f}, {1800, 1000}, colorOf("Dim"));
    image("Box", dim, Vec2{0.0f}, {600, 400}, colorOf("Box"));
    ImageWidget& gauge = image("Gauge", hud, {-400, 0}, {300, 300}, colorOf("Gauge"));
    image("Needle", gauge, Vec2{0.0f}, {40, 200}, colorOf("Needle"));
    // Disabled after it is made, this widget must be absent from both lists compared below.
    image("Hidden", hud, {0, 300}, {100, 100}, colorOf("Hidden")).setEnabled(false);
    image("Map", hud, {400, 0}, {300, 300}, colorOf("Map"));

    std::vector<std::string> listed;
    for (const UiWidgetInfo& w : ui.widgets())
        if (w.shown) listed.push_back(w.object().name);
    // The canvas with sort order 0 comes before the one with 10, though it was made later. Within
    // a canvas a parent comes before its child, and siblings keep the order they were made in:
    // Gauge with its Needle, then Map.
    ASSERT_EQ(listed, (std::vector<std::string>{"Gauge", "Needle", "Map", "Dim", "Box"}));

    std::vector<std::string> drawn;
    for (const DrawnTriangle& t : paint().triangles) {
        for (const auto& [name, color] : palette) {
            // Neighbouring triangles of one widget collapse into one name. A widget drawn in two
            // separate runs would appear twice and break the comparison, while colours outside the
            // palette are ignored.
            if (sameColor(t[0].color, color) && (drawn.empty() || drawn.back() != name)) drawn.push_back(name);
        }
    }
    EXPECT_EQ(drawn, listed);
}

TEST_F(UiPainterTest, AButtonSinksAndBrightensWhileHeldAndGreysOutWhileLocked) {
    const Vec4 yellow{0.96f, 0.72f, 0.12f, 1.0f};
    const Vec4 white{1.0f, 1.0f, 1.0f, 1.0f};
    // The tops are in pixels with y growing downwards, so a face that sinks has a larger value.
    struct Look {
        Vec4 face;
        float faceTop = 0.0f, iconTop = 0.0f;
    };
    // Builds the same button in a new scene for each state, so that state() alone accounts for any
    // difference between the looks.
    const auto look = [&](const std::function<void(Button&)>& state) {
        Canvas& root = freshCanvas();
        ImageWidget& face = image("Play", root, Vec2{0.0f}, {520, 160}, yellow, "button");
        Button& button = face.sceneObject().addComponent<Button>();
        image("Icon", face, Vec2{0.0f}, {100, 100}, white, "play").raycastTarget = false;
        state(button);
        const UiRect r = rectOf(face);
        const DrawnFrame f = paint();
        Look out;
        // Beside the icon, half way down.
        out.face = colorAt(f, {r.x + 0.15f * r.width, r.y + 0.5f * r.height});
        // The bounds follow the colour just sampled and not the yellow, because holding or locking
        // the button changes its face.
        const auto faceBounds = f.bounds([&](const DrawnVertex& v) { return sameColor(v.color, out.face); });
        const auto iconBounds = f.bounds([&](const DrawnVertex& v) { return sameColor(v.color, white); });
        if (faceBounds) out.faceTop = faceBounds->min.y;
        if (iconBounds) out.iconTop = iconBounds->min.y;
        return out;
    };
    const Look idle = look([](Button&) {});
    // The press is not followed by a release, so the button is still held when it is painted.
    const Look held = look([](Button& b) { b.press(); });
    const Look locked = look([](Button& b) { b.interactable = false; });

    EXPECT_TRUE(sameColor(idle.face, yellow)) << "an idle button shows its own colour";
    EXPECT_GT(luminance(held.face), luminance(idle.face) + 0.03f) << "brighter while held";
    EXPECT_GT(held.faceTop, idle.faceTop + 2.0f) << "the face sinks";
    // The icon is a widget of its own, so it could stay behind when the face moves. The two shifts
    // must agree within half a pixel.
    EXPECT_NEAR(held.iconTop - idle.iconTop, held.faceTop - idle.faceTop, 0.5f) << "and its icon goes down with it";
    // The idle yellow has a saturation of about 0.875, so the locked face must be below about
    // 0.44.
    EXPECT_LT(saturation(locked.face), 0.5f * saturation(idle.face)) << "greyed out while it cannot be pressed";
    EXPECT_LT(locked.face.w, idle.face.w);
}

TEST_F(UiPainterTest, SlidersAndTogglesShowTheirValueAndState) {
    // A gear shifter: a track, a fill up to the value and a handle at it, all laid out by the slider.
    const Vec4 track{0.1f, 0.1f, 0.14f, 1.0f}, green{0.3f, 0.9f, 0.35f, 1.0f}, knob{0.75f, 0.75f, 0.78f, 1.0f};
    Canvas& root = freshCanvas();
    ImageWidget& body = image("Shifter", root, Vec2{0.0f}, {900, 90}, track, "bar");
    Slider& slider = body.sceneObject().addComponent<Slider>();
    ImageWidget& fill = image("Fill", body, Vec2{0.0f}, Vec2{0.0f}, green, "bar");
    RectTransform& fillRect = *fill.getComponent<RectTransform>();
    // These anchors tie the fill to the left edge over the body's full height; its width of zero
    // is for the slider to change.
    fillRect.anchorMin = {0.0f, 0.0f};
    fillRect.anchorMax = {0.0f, 1.0f};
    ImageWidget& handle = image("Handle", body, Vec2{0.0f}, {60, 120}, knob);
    slider.fillRect = &fillRect;
    slider.handleRect = handle.getComponent<RectTransform>();
    // The value is set after both rectangles are linked, so the slider knows its parts when it
    // lays them out.
    slider.setValue(0.3f);

    const UiRect r = rectOf(body);
    // The handle's rectangle is read anew for each frame, so the sample stays on the handle
    // wherever the slider puts it.
    const auto handleShade = [&](const DrawnFrame& f) { return luminance(colorAt(f, rectOf(handle).center())); };
    const DrawnFrame idle = paint();
    const auto filled = idle.bounds([&](const DrawnVertex& v) { return sameColor(v.color, green); });
    const auto knobBounds = idle.bounds([&](const DrawnVertex& v) { return sameColor(v.color, knob); });
    ASSERT_TRUE(filled && knobBounds);
    EXPECT_NEAR(filled->min.x, r.x, 1.0f);
    // The body is 600 pixels wide, so a value of 0.3 puts the end of the fill 180 pixels from its
    // left side. The handle's centre must be at the same spot.
    EXPECT_NEAR(filled->max.x, r.x + 0.3f * r.width, 1.0f);
    EXPECT_NEAR(knobBounds->center().x, r.x + 0.3f * r.width, 1.0f);
    slider.press();
    // The idle frame was painted before the press and is compared with one painted now.
    EXPECT_GT(handleShade(paint()), handleShade(idle) + 0.03f) << "the handle lights up while dragged";
    slider.release();

    // A settings switch: the checkmark shows only while on, with a ring around the switch.
    const Vec4 tickGreen{0.2f, 0.8f, 0.3f, 1.0f};
    // The switch gets a scene without the slider, because the ring test below looks at everything
    // drawn outside the switch.
    Canvas& menu = freshCanvas();
    ImageWidget& box = image("Vibrations", menu, Vec2{0.0f}, {140, 140}, track, "button");
    Toggle& toggle = box.sceneObject().addComponent<Toggle>();
    toggle.graphic = &image("Checkmark", box, Vec2{0.0f}, {100, 100}, tickGreen, "tick");
    const UiRect t = rectOf(box);
    // Finds bright, mostly opaque vertices more than half a pixel beyond the switch. The margin
    // keeps the soft edge of its own face from being taken for the ring.
    const auto outside = [&](const DrawnVertex& v) {
        return v.color.w > 0.5f && luminance(v.color) > 0.9f &&
               (v.pos.x < t.x - 0.5f || v.pos.x > t.x + t.width + 0.5f || v.pos.y < t.y - 0.5f || v.pos.y > t.y + t.height + 0.5f);
    };
    // On comes first, so the second pass also proves that the mark and the ring go away again.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        toggle.setIsOn(on);
        const DrawnFrame f = paint();
        // Comparing has_value() with the state checks both directions: present while on and absent
        // while off.
        EXPECT_EQ(f.bounds([&](const DrawnVertex& v) { return sameColor(v.color, tickGreen); }).has_value(), on);
        EXPECT_EQ(f.bounds(outside).has_value(), on) << "a light ring just outside the switch";
    }
}

/// The gameplay scene with the game's every system, and the painter on a window-less frame.
class UiPainterGameTest : public GameTest {
protected:
    UiPainterGameTest() : painter(engine->addSystem<UiPainter>(*engine)) {}
    UiPainter& painter;
    SoftwareUiFrame frame;
};

TEST_F(UiPainterGameTest, EveryPictureTheGameUsesHasAnIconOfItsOwn) {
    playLevel(0);
    runUntilPlaying();
    std::set<std::string> names;
    // The names come from the running scene and not from a list, so a picture added to the
    // gameplay interface is tested without a change here.
    for (const ImageWidget* img : engine->findObjectsOfType<ImageWidget>(true))
        if (!img->sprite.empty()) names.insert(img->sprite);
    // Guards against a scene that was not fully built, in which the loop below would pass with
    // little to look at.
    EXPECT_GE(names.size(), 15u) << "the heads-up display, its lamps and its dialogues";
    // The shapes of panels, buttons and bars are no pictures; the menu's pictures come on top.
    for (const char* shape : {"panel", "button", "bar", "frame"}) names.erase(shape);
    // Names already found in the scene are merged by the set, so each picture is tested once.
    for (const char* menu : {"lock", "tick", "star", "cash", "back", "play", "settings", "garage", "left", "right", "portrait"})
        names.insert(menu);

    const Vec4 blue{0.2f, 0.6f, 0.9f, 1.0f};
    // Holds the whole-pixel positions of all vertices drawn for a picture. Every icon is painted
    // in the same rectangle, so two equal sets mean two pictures of the same outline.
    std::map<std::string, std::set<std::pair<int, int>>> shapes;
    int scene = 100;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ImageWidget* icon = nullptr;
        loadScene(++scene, [&](Scene& s) {
            SceneObject& canvas = s.createObject("Canvas");
            canvas.addComponent<Canvas>();
            SceneObject& o = s.createObject("Icon", &canvas);
            o.addComponent<RectTransform>().place(Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{300.0f});
            icon = &o.addComponent<ImageWidget>();
            icon->color = blue;
            icon->sprite = name;
        });
        // Clearing after the scene has loaded leaves only what the painter itself writes to the
        // log.
        log.clear();
        const DrawnFrame f = frame.draw([&](ImDrawList& list) { painter.paint(list); });
        EXPECT_FALSE(log.contains(name)) << "no complaint about a missing picture";
        const auto b = f.bounds([](const DrawnVertex& v) { return v.color.w > 0.5f; });
        ASSERT_TRUE(b);
        const UiRect r = icon->getComponent<RectTransform>()->screenRect();
        EXPECT_GE(b->min.x, r.x - 1.0f);
        EXPECT_GE(b->min.y, r.y - 1.0f);
        EXPECT_LE(b->max.x, r.x + r.width + 1.0f);
        EXPECT_LE(b->max.y, r.y + r.height + 1.0f);
        // The rectangle is 200 pixels wide, so the longer side must pass 120. The shorter side is
        // free, as some pictures are narrow.
        EXPECT_GT(std::max(b->width(), b->height()), 0.6f * r.width) << "big enough to make out";
        for (const DrawnTriangle& t : f.triangles) {
            for (const DrawnVertex& v : t) {
                // The icon's colour, or a darker shade of it for details: never the grey of a missing one.
                const float k = std::max({v.color.x, v.color.y, v.color.z}) / std::max({blue.x, blue.y, blue.z});
                // A darker shade has all channels scaled alike: (0.1, 0.3, 0.45) gives k = 0.5 and
                // matches. Middle grey gives k = 0.56 but has far too much red. Nearly black
                // vertices are skipped, as they show no hue.
                if (k > 0.05f) { ASSERT_TRUE(sameRgb(v.color, blue * k)) << v.color.x << " " << v.color.y << " " << v.color.z; }
            }
        }
        auto& shape = shapes[name];
        for (const DrawnTriangle& t : f.triangles)
            for (const DrawnVertex& v : t) shape.insert({static_cast<int>(v.pos.x), static_cast<int>(v.pos.y)});
    }
    for (auto a = shapes.begin(); a != shapes.end(); ++a)
        for (auto b = std::next(a); b != shapes.end(); ++b) EXPECT_NE(a->second, b->second) << a->first << " and " << b->first << " look alike";

    // A picture the painter does not know: a plain grey rounded rectangle, and one line in the log.
    loadScene(++scene, [&](Scene& s) {
        SceneObject& canvas = s.createObject("Canvas");
        canvas.addComponent<Canvas>();
        SceneObject& o = s.createObject("Mystery", &canvas);
        o.addComponent<RectTransform>().place(Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{300.0f});
        auto& img = o.addComponent<ImageWidget>();
        img.color = blue;
        img.sprite = "trophy_gold";
    });
    log.clear();
    // Several frames are painted because the log line must come once for the picture and not once
    // for each frame.
    for (int i = 0; i < 3; ++i) {
        const DrawnFrame f = frame.draw([&](ImDrawList& list) { painter.paint(list); });
        const Vec4 c = colorAt(f, {640.0f, 360.0f}); // the middle of the screen
        // The widget's own blue has a saturation of about 0.78, so this limit also shows that the
        // missing picture is not tinted with it.
        EXPECT_LT(saturation(c), 0.15f) << "neutral grey";
        EXPECT_GT(c.w, 0.9f);
    }
    EXPECT_EQ(log.count("trophy_gold"), 1);
}

/// Screenshots of the interface drawn in a real window (offscreen, through EGL and llvmpipe). Set
/// HH_UI_SHOTS to a folder to keep them there and look at them.
class UiPainterWindowTest : public GameTest {
protected:
    UiPainterWindowTest() {
        // This has to be in place before shoot() opens a window, since SDL reads it when its video
        // part starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine->addSystem<Device>(engine->log());
        engine->addSystem<Display>();
    }

    /// Draws `frames` frames of the running scene in a 1280 x 720 window and returns the last one.
    Png shoot(const std::string& name, int frames) {
        const char* keep = std::getenv("HH_UI_SHOTS");
        // Without the variable, the pictures go to the test's temporary folder.
        const std::filesystem::path folder = keep ? std::filesystem::path(keep) : dir.path();
        WindowOptions options;
        // Set far out of reach, so that the limit in real time ends the run.
        options.seconds = 1000.0;
        // Real time rather than game time: a paused game stands still.
        options.realSecondsLimit = (frames - 0.5) / 60.0;
        // The half frame taken off the limit keeps it clear of a frame's end, where rounding could
        // add or drop a frame. For 2 frames it is 0.025 s, between 0.0167 s and 0.0333 s.
        options.frameSeconds = 1.0f / 60.0f;
        options.screenshot = folder / (name + ".png");
        WindowedHost host(*engine, options);
        if (!host.open()) {
            ADD_FAILURE() << "no offscreen OpenGL 3.3 window";
            return {};
        }
        host.run();
        return loadPng(options.screenshot);
    }
    UiRect rectOf(const std::string& path) const {
        const Selectable* s = engine->system<UiSystem>().findSelectable(path);
        // An unknown path gives an empty rectangle, in which share() finds nothing, so a check for
        // a minimum share fails without a crash.
        return s ? s->getComponent<RectTransform>()->screenRect() : UiRect{};
    }
    template <class Keep>
    static float share(const Png& img, const UiRect& r, Keep keep) {
        // Each accepted pixel adds 1 to n, and the total is counted along with x. An empty
        // rectangle returns 0 and does not divide by zero.
        int n = 0, all = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x, ++all) n += keep(img.at(x, y));
        return all ? static_cast<float>(n) / static_cast<float>(all) : 0.0f;
    }
    static bool isWhite(const Vec3& c) { return c.x > 215 && c.y > 215 && c.z > 215; }
    static float meanBrightness(const Png& img) {
        // The sum is a double because about 2.8 million bytes can add up to some 700 million,
        // beyond what a float counts in whole steps.
        double sum = 0;
        for (unsigned char v : img.rgb) sum += v;
        return static_cast<float>(sum / static_cast<double>(img.rgb.size()));
    }

    TempDir dir;
};

TEST_F(UiPainterWindowTest, TheGameplayInterfaceIsDrawnOverTheRoad) {
    GameControllerScript& gc = playLevel(0);
    // Taken before runUntilPlaying(), while the loading screen is still up.
    const Png loading = shoot("gameplay_loading", 2);
    const auto gold = [](const Vec3& c) { return c.x > 200 && c.y > 150 && c.z < 100; };
    const Text* title = engine->findObject("LoadingScreen")->getComponentInChildren<Text>();
    ASSERT_TRUE(title && title->text == "HEAVY HAUL");
    EXPECT_GT(share(loading, title->getComponent<RectTransform>()->screenRect(), gold), 0.03f) << "the game's name";
    runUntilPlaying();
    const Png hud = shoot("gameplay_hud", 6);
    // The widget rectangles are used as pixel positions in the picture, so its size is checked
    // before anything is sampled.
    ASSERT_EQ(hud.width, 1280);
    ASSERT_EQ(hud.height, 720);

    // Every driving and vehicle button: a dark or coloured face with a white picture on it.
    for (const char* button : {"HUD/PauseButton", "HUD/SteerLeft", "HUD/SteerRight", "HUD/GasPedal", "HUD/BrakePedal",
                               "HUD/LeftIndicatorButton", "HUD/HazardButton", "HUD/RightIndicatorButton", "HUD/LightsButton",
                               "HUD/HornButton", "HUD/EngineButton"}) {
        SCOPED_TRACE(button);
        const UiRect r = rectOf(button);
        // A button that was not found has an empty rectangle and stops the test here, before its
        // pixels are judged.
        ASSERT_GT(r.width, 40.0f);
        const float white = share(hud, r, isWhite);
        EXPECT_GT(white, 0.03f) << "its picture";
        // The upper limit catches a button painted white all over, which the check for a picture
        // would accept.
        EXPECT_LT(white, 0.5f) << "on its face";
    }
    const auto& level = *gc.levelNumber;
    EXPECT_GT(share(hud, level.getComponent<RectTransform>()->screenRect(), isWhite), 0.03f) << "the level's number";

    // Parking: the bar fills, the hint shows; the head lights are on and the player holds the gas.
    gc.OpenParkingBar();
    gc.FillParkingBar(0.6f);
    gc.TellPlayerToReverse();
    gc.frontLights();
    Selectable* gas = engine->system<UiSystem>().findSelectable("HUD/GasPedal");
    ASSERT_NE(gas, nullptr);
    // Stays held while the next shot is drawn and is released before the game is paused.
    gas->press();
    const Png busy = shoot("gameplay_parking", 3);
    const UiRect fill = gc.parkingBarFill->getComponent<RectTransform>()->screenRect();
    const auto green = [](const Vec3& c) { return c.y > 170 && c.x < 140 && c.z < 140; };
    // The sample ends at about 55 % of the width and the next one runs from 70 % to 98 %. The
    // strip between them is left out, so the exact look of the fill's edge at 60 % does not
    // matter.
    EXPECT_GT(share(busy, {fill.x + 2, fill.y + 2, fill.width * 0.55f, fill.height - 4}, green), 0.9f) << "filled to 60 %";
    EXPECT_LT(share(busy, {fill.x + fill.width * 0.7f, fill.y + 2, fill.width * 0.28f, fill.height - 4}, green), 0.05f);
    const auto blue = [](const Vec3& c) { return c.z > 200 && c.x < 150; };
    EXPECT_GT(share(busy, gc.fullLightImage->getComponent<RectTransform>()->screenRect(), blue), 0.1f) << "the head-light lamp";
    const UiRect pedal = rectOf("HUD/GasPedal");
    const Vec2 face{pedal.x + 0.12f * pedal.width, pedal.y + 0.5f * pedal.height};
    // The same point is read in both shots, near the pedal's left side, and the green channel must
    // rise by more than 15 of 255.
    EXPECT_GT(busy.at(face).y, hud.at(face).y + 15.0f) << "the held pedal lights up";
    gas->release();

    gc.pauseGame();
    const Png paused = shoot("gameplay_paused", 3);
    EXPECT_LT(meanBrightness(paused), 0.75f * meanBrightness(hud)) << "the game dims behind the dialogue";
    const auto yellow = [](const Vec3& c) { return c.x > 180 && c.y > 120 && c.z < 90; };
    EXPECT_GT(share(paused, rectOf("Dialogues/PauseDialogue/Box/ResumeButton"), yellow), 0.5f) << "a yellow Resume button";
    const UiRect sound = rectOf("Dialogues/PauseDialogue/Box/SoundButton");
    EXPECT_GT(share(paused, sound, isWhite), 0.03f) << "the speaker on the sound button";

    gc.pauseElements(2);
    gc.LevelClear();
    const Png clear = shoot("gameplay_level_clear", 3);
    const UiRect reward = rectOf("Dialogues/LevelClearDialogue/Box/DoubleRewardButton");
    // The button uses the same green test as the parking bar, with a lower limit because its
    // camera and words cover part of the face.
    EXPECT_GT(share(clear, reward, green), 0.4f) << "a green Double reward button";
    EXPECT_GT(share(clear, reward, isWhite), 0.015f) << "with its camera and its words";
}

TEST_F(UiPainterWindowTest, EveryIconIsDrawnOnItsButton) {
    const char* icons[] = {"pause",    "arrow_left", "arrow_right", "hazard", "headlight", "steer_left", "steer_right",
                           "pedal",    "horn",       "engine",      "sound_on", "sound_off", "music_on",  "music_off",
                           "video",    "lock",       "tick",        "star",   "cash",      "back",       "play",
                           "settings", "garage",     "left",        "right",  "portrait"};
    std::vector<ImageWidget*> placed;
    loadScene(50, [&](Scene& s) {
        SceneObject& canvas = s.createObject("Canvas");
        canvas.addComponent<Canvas>();
        // Made first, the backdrop is drawn beneath all buttons, which are its later siblings.
        SceneObject& back = s.createObject("Backdrop", &canvas);
        back.addComponent<RectTransform>().stretch();
        back.addComponent<ImageWidget>().color = {0.22f, 0.3f, 0.38f, 1.0f};
        int i = 0;
        for (const char* name : icons) {
            // Nine buttons fit in a row: the first is at (-780, 330), the ninth at x = 780, and
            // the tenth starts the next row at (-780, 30).
            const float x = -780.0f + 195.0f * static_cast<float>(i % 9), y = 330.0f - 300.0f * static_cast<float>(i / 9);
            SceneObject& b = s.createObject(name, &canvas);
            b.addComponent<RectTransform>().place(Vec2{0.5f}, Vec2{0.5f}, {x, y}, {170, 170});
            auto& face = b.addComponent<ImageWidget>();
            face.color = {0.12f, 0.14f, 0.18f, 0.9f};
            face.sprite = "button";
            b.addComponent<Button>();
            SceneObject& icon = s.createObject("Icon", &b);
            icon.addComponent<RectTransform>().place(Vec2{0.5f}, Vec2{0.5f}, {0, 12}, {110, 110});
            auto& img = icon.addComponent<ImageWidget>();
            // Face, backdrop and white caption all fail the gold test below, so the pixels it
            // counts belong to the picture.
            img.color = {1.0f, 0.85f, 0.25f, 1.0f};
            img.sprite = name;
            placed.push_back(&img);
            SceneObject& caption = s.createObject("Caption", &b);
            // The button reaches 85 units down from its centre and the caption starts at 90, so
            // the two do not overlap.
            caption.addComponent<RectTransform>().place(Vec2{0.5f}, Vec2{0.5f}, {0, -110}, {190, 40});
            auto& t = caption.addComponent<Text>();
            t.text = name;
            t.fontSize = 26;
            t.color = {1, 1, 1, 1};
            ++i;
        }
    });
    const Png sheet = shoot("icon_sheet", 2);
    ASSERT_EQ(sheet.width, 1280);
    for (const ImageWidget* img : placed) {
        SCOPED_TRACE(img->sprite);
        const float gold = share(sheet, img->getComponent<RectTransform>()->screenRect(),
                                 [](const Vec3& c) { return c.x > 200 && c.y > 160 && c.z < 120; });
        // A missing picture, drawn grey, would have no gold and fail here. The upper limit rejects
        // a rectangle filled almost solid, which would not be a recognisable picture.
        EXPECT_GT(gold, 0.08f);
        EXPECT_LT(gold, 0.8f);
    }
}

}  // namespace
}  // namespace hh::test
