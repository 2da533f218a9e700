#include "platform/render/sprite_icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace hh {

namespace {

constexpr float kPi = 3.14159265f;

/// A short list of points in an icon's own square, kept on the stack: icons are drawn every frame.
struct Points {
    std::array<ImVec2, 96> p{};
    int n = 0;

    void add(float x, float y) {
        if (n < static_cast<int>(p.size())) p[static_cast<size_t>(n++)] = ImVec2(x, y);
    }
    void arc(ImVec2 c, float r, float a0, float a1, int segments) {
        for (int i = 0; i <= segments; ++i) {
            const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
            add(c.x + r * std::cos(a), c.y + r * std::sin(a));
        }
    }
    const ImVec2* begin() const { return p.data(); }
    const ImVec2* end() const { return p.data() + n; }
};

/// Draws in an icon's own square: x and y from 0 to 1, y down. A mirrored pen flips left and right,
/// so that the left and right forms of an icon share one drawing.
class Pen {
public:
    Pen(ImDrawList& list, ImVec2 origin, float side, ImU32 color, bool mirrored)
        : m_list(list), m_origin(origin), m_side(side), m_color(color), m_mirrored(mirrored) {}

    ImVec2 at(ImVec2 u) const { return {m_origin.x + (m_mirrored ? 1.0f - u.x : u.x) * m_side, m_origin.y + u.y * m_side}; }
    float px(float units) const { return units * m_side; }

    /// Enough segments for an arc of this radius to stay within a third of a pixel of a true circle.
    int segments(float radius, float sweep) const {
        const float r = std::max(px(radius), 1.0f);
        const float step = std::acos(std::clamp(1.0f - 0.33f / r, -1.0f, 1.0f));
        return std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-3f))), 3, 64);
    }

    /// A convex shape in any winding: ImGui smooths the edges of clockwise shapes only, so the points
    /// go in whichever order is clockwise on screen.
    void fill(const Points& pts, ImU32 color) {
        float area = 0.0f;
        for (int i = 0; i < pts.n; ++i) {
            const ImVec2 a = pts.p[static_cast<size_t>(i)], b = pts.p[static_cast<size_t>((i + 1) % pts.n)];
            area += a.x * b.y - b.x * a.y;
        }
        const bool clockwise = (area > 0.0f) != m_mirrored; // y down: a positive area turns clockwise
        for (int i = 0; i < pts.n; ++i) m_list.PathLineTo(at(pts.p[static_cast<size_t>(clockwise ? i : pts.n - 1 - i)]));
        m_list.PathFillConvex(color);
    }
    void fill(const Points& pts) { fill(pts, m_color); }
    void fill(std::initializer_list<ImVec2> pts) { fill(make(pts)); }

    /// A smooth line through the points (curves).
    void curve(const Points& pts, float width, bool roundEnds = true) {
        for (const ImVec2& q : pts) m_list.PathLineTo(at(q));
        m_list.PathStroke(m_color, 0, px(width));
        if (roundEnds && pts.n > 0) {
            disc(pts.p[0], width * 0.5f);
            disc(pts.p[static_cast<size_t>(pts.n - 1)], width * 0.5f);
        }
    }
    /// Straight strokes from point to point with rounded corners (ticks, chevrons, triangles), which
    /// a single thick polyline would give long spikes at sharp corners.
    void strokes(std::initializer_list<ImVec2> pts, float width, bool closed) {
        const ImVec2* first = pts.begin();
        for (const ImVec2* q = pts.begin(); q != pts.end(); ++q) {
            const ImVec2* next = q + 1 != pts.end() ? q + 1 : (closed ? first : nullptr);
            if (next) m_list.AddLine(at(*q), at(*next), m_color, px(width));
            disc(*q, width * 0.5f);
        }
    }
    void line(ImVec2 a, ImVec2 b, float width, bool roundEnds, ImU32 color) {
        m_list.AddLine(at(a), at(b), color, px(width));
        if (roundEnds) {
            disc(a, width * 0.5f, color);
            disc(b, width * 0.5f, color);
        }
    }
    void line(ImVec2 a, ImVec2 b, float width, bool roundEnds = true) { line(a, b, width, roundEnds, m_color); }
    /// A shape that is not convex but whose whole outline is seen from `centre` (a star): filled as a
    /// fan without smoothing, which would leave faint seams between the pieces, then given one smooth
    /// hairline around the outside.
    void fillFan(const Points& outline, ImVec2 centre) {
        const ImDrawListFlags flags = m_list.Flags;
        m_list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
        for (int i = 0; i < outline.n; ++i) {
            m_list.PathLineTo(at(centre));
            m_list.PathLineTo(at(outline.p[static_cast<size_t>(i)]));
            m_list.PathLineTo(at(outline.p[static_cast<size_t>((i + 1) % outline.n)]));
            m_list.PathFillConvex(m_color);
        }
        m_list.Flags = flags;
        for (const ImVec2& q : outline) m_list.PathLineTo(at(q));
        m_list.PathStroke(m_color, ImDrawFlags_Closed, 1.0f);
    }
    // Whole circles take ImGui's own tessellation, which reads its cached table instead of sines.
    void disc(ImVec2 c, float r, ImU32 color) { m_list.AddCircleFilled(at(c), px(r), color); }
    void disc(ImVec2 c, float r) { disc(c, r, m_color); }
    void ring(ImVec2 c, float r, float width, ImU32 color) {
        m_list.AddCircle(at(c), px(r), color, 0, px(width));
    }
    void ring(ImVec2 c, float r, float width) { ring(c, r, width, m_color); }
    void arc(ImVec2 c, float r, float a0, float a1, float width, bool roundEnds = true) {
        Points pts;
        pts.arc(c, r, a0, a1, segments(r, a1 - a0));
        curve(pts, width, roundEnds);
    }
    void box(ImVec2 a, ImVec2 b, float rounding, ImU32 color) {
        const ImVec2 p = at(a), q = at(b);
        m_list.AddRectFilled(ImVec2(std::min(p.x, q.x), p.y), ImVec2(std::max(p.x, q.x), q.y), color, px(rounding));
    }
    void box(ImVec2 a, ImVec2 b, float rounding) { box(a, b, rounding, m_color); }
    void outline(ImVec2 a, ImVec2 b, float rounding, float width, ImU32 color) {
        const ImVec2 p = at(a), q = at(b);
        m_list.AddRect(ImVec2(std::min(p.x, q.x), p.y), ImVec2(std::max(p.x, q.x), q.y), color, px(rounding), 0, px(width));
    }
    void outline(ImVec2 a, ImVec2 b, float rounding, float width) { outline(a, b, rounding, width, m_color); }
    void ellipse(ImVec2 c, float rx, float ry, float tilt) {
        Points pts;
        const int n = segments(std::max(rx, ry), 2.0f * kPi);
        const float cs = std::cos(tilt), sn = std::sin(tilt);
        for (int i = 0; i < n; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
            const float x = rx * std::cos(a), y = ry * std::sin(a);
            pts.add(c.x + x * cs - y * sn, c.y + x * sn + y * cs);
        }
        fill(pts);
    }

    /// The icon's colour darkened, for details cut into a filled part (a keyhole, a banknote's print).
    ImU32 shade(float k) const {
        ImVec4 c = ImGui::ColorConvertU32ToFloat4(m_color);
        return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x * k, c.y * k, c.z * k, c.w));
    }

    static Points make(std::initializer_list<ImVec2> pts) {
        Points out;
        for (const ImVec2& q : pts) out.add(q.x, q.y);
        return out;
    }

private:
    ImDrawList& m_list;
    ImVec2 m_origin;
    float m_side;
    ImU32 m_color;
    bool m_mirrored;
};

void pause(Pen& p) {
    p.box({0.22f, 0.16f}, {0.41f, 0.84f}, 0.05f);
    p.box({0.59f, 0.16f}, {0.78f, 0.84f}, 0.05f);
}

// Drawn pointing left; the right-hand forms are mirrored.
void arrow(Pen& p) {
    p.fill({{0.06f, 0.5f}, {0.5f, 0.1f}, {0.5f, 0.9f}});
    p.box({0.46f, 0.33f}, {0.94f, 0.67f}, 0.04f);
}

void chevron(Pen& p) { p.strokes({{0.66f, 0.12f}, {0.3f, 0.5f}, {0.66f, 0.88f}}, 0.14f, false); }

void steer(Pen& p) {
    const ImVec2 c{0.5f, 0.57f};
    p.ring(c, 0.27f, 0.085f);
    p.disc(c, 0.085f);
    p.line(c, {0.23f, 0.57f}, 0.075f, false);
    p.line(c, {0.77f, 0.57f}, 0.075f, false);
    p.line(c, {0.5f, 0.84f}, 0.075f, false);
    // The way the wheel turns: an arrow over the top, anticlockwise.
    const float r = 0.43f, a0 = -kPi * 0.5f + 0.55f, a1 = -kPi * 0.5f - 0.8f;
    p.arc(c, r, a0, a1, 0.07f, false);
    const ImVec2 e{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    const ImVec2 along{std::sin(a1), -std::cos(a1)}, out{std::cos(a1), std::sin(a1)};
    p.fill({{e.x + along.x * 0.15f, e.y + along.y * 0.15f}, {e.x + out.x * 0.1f, e.y + out.y * 0.1f},
            {e.x - out.x * 0.1f, e.y - out.y * 0.1f}});
}

void hazard(Pen& p) {
    p.strokes({{0.5f, 0.1f}, {0.93f, 0.86f}, {0.07f, 0.86f}}, 0.09f, true);
    p.strokes({{0.5f, 0.43f}, {0.7f, 0.76f}, {0.3f, 0.76f}}, 0.07f, true);
}

// The main-beam lamp: the lens flat on the left, the beams leaving it.
void headlight(Pen& p) {
    Points lamp;
    lamp.arc({0.52f, 0.5f}, 0.3f, -kPi * 0.5f, kPi * 0.5f, p.segments(0.3f, kPi));
    p.fill(lamp);
    for (float y : {0.24f, 0.37f, 0.5f, 0.63f, 0.76f}) p.line({0.08f, y}, {0.43f, y}, 0.065f, false);
}

// The plate leaning back a little, with its rubber grooves, on the arm it swings on.
void pedal(Pen& p) {
    p.fill({{0.25f, 0.07f}, {0.75f, 0.07f}, {0.7f, 0.77f}, {0.3f, 0.77f}});
    p.strokes({{0.25f, 0.07f}, {0.75f, 0.07f}, {0.7f, 0.77f}, {0.3f, 0.77f}}, 0.08f, true);
    const ImU32 groove = p.shade(0.35f);
    for (float y : {0.2f, 0.33f, 0.46f, 0.59f}) p.line({0.37f, y}, {0.63f, y}, 0.05f, true, groove);
    p.box({0.43f, 0.8f}, {0.57f, 0.95f}, 0.03f);
}

void horn(Pen& p) {
    p.line({0.08f, 0.5f}, {0.3f, 0.5f}, 0.1f);
    p.fill({{0.28f, 0.44f}, {0.7f, 0.2f}, {0.7f, 0.8f}, {0.28f, 0.56f}});
    p.box({0.68f, 0.16f}, {0.77f, 0.84f}, 0.04f);
    p.line({0.85f, 0.31f}, {0.94f, 0.23f}, 0.06f);
    p.line({0.87f, 0.5f}, {0.96f, 0.5f}, 0.06f);
    p.line({0.85f, 0.69f}, {0.94f, 0.77f}, 0.06f);
}

// The start and stop button of the engine.
void engine(Pen& p) {
    p.arc({0.5f, 0.55f}, 0.31f, -kPi * 0.5f + 0.62f, kPi * 1.5f - 0.62f, 0.09f);
    p.line({0.5f, 0.1f}, {0.5f, 0.5f}, 0.09f);
}

void speaker(Pen& p) {
    p.box({0.08f, 0.37f}, {0.28f, 0.63f}, 0.03f);
    p.fill({{0.27f, 0.37f}, {0.5f, 0.16f}, {0.5f, 0.84f}, {0.27f, 0.63f}});
}

void soundOn(Pen& p) {
    speaker(p);
    p.arc({0.5f, 0.5f}, 0.17f, -0.85f, 0.85f, 0.075f);
    p.arc({0.5f, 0.5f}, 0.32f, -0.85f, 0.85f, 0.075f);
}

void soundOff(Pen& p) {
    speaker(p);
    p.line({0.64f, 0.36f}, {0.9f, 0.64f}, 0.085f);
    p.line({0.9f, 0.36f}, {0.64f, 0.64f}, 0.085f);
}

void notes(Pen& p) {
    p.ellipse({0.3f, 0.76f}, 0.14f, 0.1f, -0.35f);
    p.ellipse({0.72f, 0.66f}, 0.14f, 0.1f, -0.35f);
    p.line({0.415f, 0.74f}, {0.415f, 0.22f}, 0.065f, false);
    p.line({0.835f, 0.64f}, {0.835f, 0.12f}, 0.065f, false);
    p.fill({{0.383f, 0.16f}, {0.867f, 0.06f}, {0.867f, 0.2f}, {0.383f, 0.3f}});
}

void musicOn(Pen& p) { notes(p); }

void musicOff(Pen& p) {
    notes(p);
    p.line({0.1f, 0.1f}, {0.9f, 0.9f}, 0.08f);
}

// A camcorder: watching a video pays a reward.
void video(Pen& p) {
    p.box({0.06f, 0.27f}, {0.64f, 0.73f}, 0.08f);
    p.fill({{0.62f, 0.5f}, {0.94f, 0.28f}, {0.94f, 0.72f}});
}

void lock(Pen& p) {
    Points shackle;
    shackle.add(0.31f, 0.52f);
    shackle.arc({0.5f, 0.42f}, 0.19f, kPi, 2.0f * kPi, p.segments(0.19f, kPi));
    shackle.add(0.69f, 0.52f);
    p.curve(shackle, 0.09f, false);
    p.box({0.19f, 0.47f}, {0.81f, 0.92f}, 0.08f);
    const ImU32 hole = p.shade(0.3f);
    p.disc({0.5f, 0.64f}, 0.065f, hole);
    p.fill(Pen::make({{0.47f, 0.66f}, {0.53f, 0.66f}, {0.55f, 0.8f}, {0.45f, 0.8f}}), hole);
}

void tick(Pen& p) { p.strokes({{0.16f, 0.52f}, {0.41f, 0.77f}, {0.86f, 0.27f}}, 0.13f, false); }

void star(Pen& p) {
    const ImVec2 c{0.5f, 0.54f};
    Points outline;
    for (int k = 0; k < 10; ++k) {
        const float a = -kPi * 0.5f + kPi * 0.2f * static_cast<float>(k);
        const float r = k % 2 == 0 ? 0.46f : 0.19f;
        outline.add(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    p.fillFan(outline, c);
}

// A heart: a life of the portrait parking game.
void heart(Pen& p) {
    Points outline;
    for (int k = 0; k < 48; ++k) {
        const float t = 2.0f * kPi * static_cast<float>(k) / 48.0f;
        const float x = 16.0f * std::pow(std::sin(t), 3.0f);
        const float y = 13.0f * std::cos(t) - 5.0f * std::cos(2.0f * t) - 2.0f * std::cos(3.0f * t) - std::cos(4.0f * t);
        outline.add(0.5f + x / 35.0f, 0.44f - y / 35.0f);
    }
    p.fillFan(outline, {0.5f, 0.5f});
}

void cash(Pen& p) {
    p.box({0.05f, 0.24f}, {0.95f, 0.76f}, 0.06f);
    const ImU32 print = p.shade(0.35f);
    p.outline({0.11f, 0.3f}, {0.89f, 0.7f}, 0.03f, 0.025f, print);
    p.ring({0.5f, 0.5f}, 0.13f, 0.05f, print);
    p.disc({0.2f, 0.5f}, 0.045f, print);
    p.disc({0.8f, 0.5f}, 0.045f, print);
}

void back(Pen& p) {
    Points path;
    path.add(0.34f, 0.78f);
    path.arc({0.56f, 0.53f}, 0.25f, kPi * 0.5f, -kPi * 0.5f, p.segments(0.25f, kPi));
    path.add(0.34f, 0.28f);
    p.curve(path, 0.1f, false);
    p.disc({0.34f, 0.78f}, 0.05f);
    p.fill({{0.08f, 0.28f}, {0.36f, 0.08f}, {0.36f, 0.48f}});
}

void play(Pen& p) {
    p.fill({{0.28f, 0.14f}, {0.84f, 0.5f}, {0.28f, 0.86f}});
    p.strokes({{0.28f, 0.14f}, {0.84f, 0.5f}, {0.28f, 0.86f}}, 0.06f, true); // softened corners
}

void settings(Pen& p) {
    const ImVec2 c{0.5f, 0.5f};
    p.ring(c, 0.235f, 0.13f);
    for (int k = 0; k < 8; ++k) {
        const float a = kPi * 0.25f * static_cast<float>(k);
        const ImVec2 d{std::cos(a), std::sin(a)}, t{-d.y, d.x};
        const auto q = [&](float r, float half) { return ImVec2(c.x + d.x * r + t.x * half, c.y + d.y * r + t.y * half); };
        p.fill({q(0.27f, -0.08f), q(0.44f, -0.06f), q(0.44f, 0.06f), q(0.27f, 0.08f)});
    }
}

void garage(Pen& p) {
    p.strokes({{0.06f, 0.44f}, {0.5f, 0.1f}, {0.94f, 0.44f}}, 0.09f, false);
    p.line({0.19f, 0.4f}, {0.19f, 0.9f}, 0.08f);
    p.line({0.81f, 0.4f}, {0.81f, 0.9f}, 0.08f);
    p.box({0.31f, 0.5f}, {0.69f, 0.58f}, 0.02f);
    p.box({0.31f, 0.64f}, {0.69f, 0.72f}, 0.02f);
    p.box({0.31f, 0.78f}, {0.69f, 0.88f}, 0.02f);
}

// A phone held upright: the portrait parking game.
void portrait(Pen& p) {
    p.outline({0.28f, 0.05f}, {0.72f, 0.95f}, 0.09f, 0.075f);
    p.line({0.44f, 0.16f}, {0.56f, 0.16f}, 0.04f);
    p.disc({0.5f, 0.84f}, 0.045f);
}

// The gate of a manual gearbox: reverse and three pairs of forward gears across a bar.
void gearManual(Pen& p) {
    for (const float x : {0.14f, 0.38f, 0.62f, 0.86f}) p.line({x, 0.16f}, {x, 0.84f}, 0.07f);
    p.line({0.14f, 0.5f}, {0.86f, 0.5f}, 0.07f);
}

// Forward and reverse only: a stick with an arrow either way.
void gearSemi(Pen& p) {
    p.line({0.5f, 0.24f}, {0.5f, 0.76f}, 0.08f);
    p.fill({{0.5f, 0.04f}, {0.7f, 0.28f}, {0.3f, 0.28f}});
    p.fill({{0.5f, 0.96f}, {0.3f, 0.72f}, {0.7f, 0.72f}});
    p.disc({0.5f, 0.5f}, 0.12f);
}

// The gearbox on its own: a knob in a ring with an "A" across it.
void gearAuto(Pen& p) {
    p.ring({0.5f, 0.5f}, 0.4f, 0.07f);
    p.strokes({{0.3f, 0.75f}, {0.5f, 0.22f}, {0.7f, 0.75f}}, 0.09f, false);
    p.line({0.38f, 0.55f}, {0.62f, 0.55f}, 0.08f);
}

// A steering wheel seen from the driver's seat.
void wheel(Pen& p) {
    const ImVec2 c{0.5f, 0.5f};
    p.ring(c, 0.42f, 0.09f);
    p.disc(c, 0.11f);
    p.line(c, {0.1f, 0.52f}, 0.08f, false);
    p.line(c, {0.9f, 0.52f}, 0.08f, false);
    p.line(c, {0.5f, 0.9f}, 0.08f, false);
}

// The handbrake lever: a "P" in a circle with brackets, as on a dashboard lamp.
void handbrake(Pen& p) {
    const ImVec2 c{0.5f, 0.5f};
    p.ring(c, 0.3f, 0.07f);
    p.arc(c, 0.44f, kPi * 0.7f, kPi * 1.3f, 0.06f);
    p.arc(c, 0.44f, -kPi * 0.3f, kPi * 0.3f, 0.06f);
    p.line({0.43f, 0.33f}, {0.43f, 0.68f}, 0.07f);
    p.arc({0.5f, 0.42f}, 0.09f, -kPi * 0.5f, kPi * 0.5f, 0.07f);
    p.line({0.43f, 0.33f}, {0.5f, 0.33f}, 0.07f);
    p.line({0.43f, 0.51f}, {0.5f, 0.51f}, 0.07f);
}

// A phone tipped to one side.
void tilt(Pen& p) {
    p.strokes({{0.2f, 0.38f}, {0.75f, 0.18f}, {0.86f, 0.5f}, {0.31f, 0.7f}}, 0.07f, true);
    p.arc({0.5f, 0.5f}, 0.42f, kPi * 0.6f, kPi * 0.95f, 0.06f);
}

// An eye: the camera view.
void eye(Pen& p) {
    p.ellipse({0.5f, 0.5f}, 0.4f, 0.22f, 0.0f);
    p.disc({0.5f, 0.5f}, 0.14f, IM_COL32(0, 0, 0, 160));
    p.disc({0.5f, 0.5f}, 0.08f);
}

// A keyboard key.
void key(Pen& p) {
    p.outline({0.12f, 0.25f}, {0.88f, 0.75f}, 0.08f, 0.07f);
    for (int i = 0; i < 4; ++i) {
        const float x = 0.25f + 0.17f * static_cast<float>(i);
        p.box({x - 0.04f, 0.38f}, {x + 0.04f, 0.46f}, 0.01f);
    }
    p.box({0.3f, 0.55f}, {0.7f, 0.63f}, 0.01f);
}

// A truck with a box trailer on a drawbar, side on.
void trailer(Pen& p) {
    p.box({0.06f, 0.24f}, {0.56f, 0.64f}, 0.03f);
    p.line({0.56f, 0.6f}, {0.66f, 0.6f}, 0.05f);
    p.box({0.64f, 0.38f}, {0.94f, 0.68f}, 0.05f);
    p.box({0.8f, 0.42f}, {0.9f, 0.52f}, 0.01f, IM_COL32(0, 0, 0, 150));
    for (const float x : {0.22f, 0.38f, 0.72f, 0.86f}) p.disc({x, 0.74f}, 0.075f);
}

// A two-deck car transporter with a car on each deck.
void carTransporter(Pen& p) {
    p.line({0.05f, 0.45f}, {0.7f, 0.45f}, 0.05f);
    p.line({0.05f, 0.72f}, {0.7f, 0.72f}, 0.05f);
    p.line({0.08f, 0.45f}, {0.08f, 0.72f}, 0.04f);
    p.line({0.67f, 0.45f}, {0.67f, 0.72f}, 0.04f);
    p.box({0.74f, 0.46f}, {0.95f, 0.76f}, 0.05f);
    const auto car = [&p](float x, float deck) {
        p.box({x, deck - 0.11f}, {x + 0.26f, deck - 0.03f}, 0.03f);
        p.box({x + 0.05f, deck - 0.17f}, {x + 0.19f, deck - 0.1f}, 0.03f);
    };
    car(0.11f, 0.43f);
    car(0.39f, 0.43f);
    car(0.24f, 0.7f);
    for (const float x : {0.2f, 0.34f, 0.85f}) p.disc({x, 0.82f}, 0.065f);
}

// A forklift side on: the body and seat, the mast and the forks out in front.
void forklift(Pen& p) {
    p.box({0.3f, 0.42f}, {0.72f, 0.7f}, 0.05f);
    p.line({0.42f, 0.42f}, {0.52f, 0.2f}, 0.04f);
    p.line({0.52f, 0.2f}, {0.68f, 0.2f}, 0.04f);
    p.line({0.68f, 0.2f}, {0.68f, 0.42f}, 0.04f);
    p.line({0.22f, 0.14f}, {0.22f, 0.78f}, 0.06f);
    p.line({0.22f, 0.76f}, {0.04f, 0.76f}, 0.05f);
    for (const float x : {0.38f, 0.64f}) p.disc({x, 0.76f}, 0.08f);
}

// A tower crane: mast, jib, rope and a container on the hook.
void crane(Pen& p) {
    p.line({0.3f, 0.92f}, {0.3f, 0.12f}, 0.07f);
    p.line({0.08f, 0.16f}, {0.94f, 0.16f}, 0.06f);
    p.line({0.3f, 0.06f}, {0.1f, 0.16f}, 0.03f);
    p.line({0.3f, 0.06f}, {0.8f, 0.16f}, 0.03f);
    p.line({0.74f, 0.16f}, {0.74f, 0.5f}, 0.025f);
    p.box({0.58f, 0.52f}, {0.9f, 0.72f}, 0.02f);
}

// A fuel pump with its hose and nozzle.
void fuelPump(Pen& p) {
    p.box({0.2f, 0.14f}, {0.6f, 0.88f}, 0.05f);
    p.box({0.27f, 0.22f}, {0.53f, 0.4f}, 0.02f, IM_COL32(0, 0, 0, 150));
    p.curve(Pen::make({{0.6f, 0.5f}, {0.74f, 0.5f}, {0.8f, 0.62f}, {0.8f, 0.3f}}), 0.045f);
    p.line({0.8f, 0.3f}, {0.7f, 0.22f}, 0.06f);
}

// A food van with its serving hatch open under an awning.
void foodTruck(Pen& p) {
    p.box({0.06f, 0.3f}, {0.7f, 0.72f}, 0.05f);
    p.box({0.7f, 0.44f}, {0.94f, 0.72f}, 0.06f);
    p.box({0.16f, 0.38f}, {0.56f, 0.56f}, 0.02f, IM_COL32(0, 0, 0, 150));
    p.line({0.12f, 0.3f}, {0.6f, 0.3f}, 0.07f);
    for (const float x : {0.24f, 0.78f}) p.disc({x, 0.76f}, 0.08f);
}

// A cargo plane from above: fuselage, wings and tail.
void cargoPlane(Pen& p) {
    p.line({0.5f, 0.06f}, {0.5f, 0.94f}, 0.14f);
    p.fill({{0.06f, 0.56f}, {0.5f, 0.36f}, {0.5f, 0.5f}, {0.06f, 0.62f}});
    p.fill({{0.5f, 0.36f}, {0.94f, 0.56f}, {0.94f, 0.62f}, {0.5f, 0.5f}});
    p.fill({{0.3f, 0.92f}, {0.5f, 0.8f}, {0.7f, 0.92f}, {0.7f, 0.96f}, {0.3f, 0.96f}});
}

struct Icon {
    std::string_view name;
    void (*draw)(Pen&);
    bool mirrored;
};

constexpr Icon kIcons[] = {
    {"pause", pause, false},
    {"arrow_left", arrow, false},
    {"arrow_right", arrow, true},
    {"hazard", hazard, false},
    {"headlight", headlight, false},
    {"steer_left", steer, false},
    {"steer_right", steer, true},
    {"pedal", pedal, false},
    {"horn", horn, false},
    {"engine", engine, false},
    {"sound_on", soundOn, false},
    {"sound_off", soundOff, false},
    {"music_on", musicOn, false},
    {"music_off", musicOff, false},
    {"video", video, false},
    {"lock", lock, false},
    {"tick", tick, false},
    {"star", star, false},
    {"heart", heart, false},
    {"cash", cash, false},
    {"back", back, false},
    {"play", play, false},
    {"settings", settings, false},
    {"garage", garage, false},
    {"left", chevron, false},
    {"right", chevron, true},
    {"portrait", portrait, false},
    {"gear_manual", gearManual, false},
    {"gear_semi", gearSemi, false},
    {"gear_auto", gearAuto, false},
    {"wheel", wheel, false},
    {"handbrake", handbrake, false},
    {"tilt", tilt, false},
    {"key", key, false},
    {"eye", eye, false},
    {"trailer", trailer, false},
    {"car_transporter", carTransporter, false},
    {"forklift", forklift, false},
    {"crane", crane, false},
    {"fuel_pump", fuelPump, false},
    {"food_truck", foodTruck, false},
    {"cargo_plane", cargoPlane, false},
};

} // namespace

bool drawSpriteIcon(ImDrawList& list, std::string_view name, ImVec2 min, ImVec2 max, ImU32 color) {
    const auto it = std::find_if(std::begin(kIcons), std::end(kIcons), [&](const Icon& i) { return i.name == name; });
    if (it == std::end(kIcons)) return false;
    const float side = std::min(max.x - min.x, max.y - min.y);
    if (side <= 0.0f || (color & IM_COL32_A_MASK) == 0) return true;
    const ImVec2 origin{(min.x + max.x - side) * 0.5f, (min.y + max.y - side) * 0.5f};
    Pen pen(list, origin, side, color, it->mirrored);
    it->draw(pen);
    return true;
}

} // namespace hh
