#include "platform/render/ui_painter.h"

#include "platform/core/scene_object.h"
#include "platform/render/round_rect.h"
#include "platform/render/sprite_icons.h"
#include "platform/ui/image.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_system.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace hh {

namespace {

// Sizes in canvas units, so that the look keeps its proportions on every screen.
constexpr float kRounding = 22.0f;      // panels and buttons
constexpr float kPlainRounding = 10.0f; // plain rectangles
constexpr float kButtonEdge = 7.0f;     // a button's darker lower edge, and how far a press sinks it
constexpr float kShadowDrop = 6.0f;
constexpr float kShadowSpread = 3.0f;
constexpr float kFrameWidth = 5.0f;
constexpr float kToggleRing = 4.0f;

struct Box {
    ImVec2 min, max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool empty() const { return width() <= 0.0f || height() <= 0.0f; }
    Box moved(float dy) const { return {{min.x, min.y + dy}, {max.x, max.y + dy}}; }
    Box grown(float d) const { return {{min.x - d, min.y - d}, {max.x + d, max.y + d}}; }
};

ImU32 toColor(const Vec4& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(clamp01(c.x), clamp01(c.y), clamp01(c.z), clamp01(c.w)));
}
Vec4 darker(const Vec4& c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }
/// Lit up, as a held control is: brighter without washing its colour out.
Vec4 lit(const Vec4& c) {
    return {std::min(1.0f, c.x * 1.15f + 0.08f), std::min(1.0f, c.y * 1.15f + 0.08f), std::min(1.0f, c.z * 1.15f + 0.08f), c.w};
}
float luminance(const Vec4& c) { return 0.299f * c.x + 0.587f * c.y + 0.114f * c.z; }
Vec4 greyedOut(const Vec4& c) {
    const float l = luminance(c) * 0.85f;
    return {lerp(c.x, l, 0.8f), lerp(c.y, l, 0.8f), lerp(c.z, l, 0.8f), c.w * 0.6f};
}

float roundingFor(const Box& b, float units, float ppu) { return std::min(units * ppu, 0.3f * std::min(b.width(), b.height())); }

/// A soft shadow under a raised shape: two growing, faint copies of it, dropped a little. Their
/// edges are soft already, so they go without edge smoothing. Nothing is filled in `hidden`, the part
/// that a solid shape drawn over them covers (blended fills are the dearest part of the interface on
/// a software renderer).
void shadow(ImDrawList& list, const Box& b, float rounding, float alpha, float ppu, const ImVec4& hidden) {
    const ImDrawListFlags flags = list.Flags;
    list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
    const Box dropped = b.moved(kShadowDrop * ppu);
    for (int i = 1; i <= 2; ++i) {
        const float grow = kShadowSpread * ppu * static_cast<float>(i) * 0.75f;
        const Box s = dropped.grown(grow);
        fillRoundRect(list, s.min, s.max, toColor({0.0f, 0.0f, 0.0f, 0.16f * alpha}), rounding + grow, 0, hidden);
    }
    list.Flags = flags;
}

/// The font of the atlas that draws `pixels` tall best: the smallest at least that size, else the largest.
ImFont* fontFor(float pixels) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ImFont* best = nullptr;
    for (ImFont* f : atlas.Fonts) {
        if (!best) best = f;
        const bool bigEnough = f->FontSize >= pixels * 0.95f;
        const bool bestBigEnough = best->FontSize >= pixels * 0.95f;
        if (bigEnough ? (!bestBigEnough || f->FontSize < best->FontSize) : (!bestBigEnough && f->FontSize > best->FontSize))
            best = f;
    }
    return best;
}

bool isHorizontallyCentred(TextAnchor a) {
    return a == TextAnchor::UpperCenter || a == TextAnchor::MiddleCenter || a == TextAnchor::LowerCenter;
}
bool isRight(TextAnchor a) { return a == TextAnchor::UpperRight || a == TextAnchor::MiddleRight || a == TextAnchor::LowerRight; }
bool isMiddle(TextAnchor a) { return a == TextAnchor::MiddleLeft || a == TextAnchor::MiddleCenter || a == TextAnchor::MiddleRight; }
bool isLower(TextAnchor a) { return a == TextAnchor::LowerLeft || a == TextAnchor::LowerCenter || a == TextAnchor::LowerRight; }

} // namespace

void UiPainter::paint(ImDrawList& list) {
    const UiSystem* ui = m_engine.findSystem<UiSystem>();
    if (!ui) return;
    const ImGuiIO& io = ImGui::GetIO();
    m_toUnitsX = io.DisplayFramebufferScale.x > 0.0f ? 1.0f / io.DisplayFramebufferScale.x : 1.0f;
    m_toUnitsY = io.DisplayFramebufferScale.y > 0.0f ? 1.0f / io.DisplayFramebufferScale.y : 1.0f;
    m_screenW = ui->screenSize().x * m_toUnitsX;
    m_screenH = ui->screenSize().y * m_toUnitsY;

    const std::vector<UiWidgetInfo> widgets = ui->activeWidgets();
    m_controls.clear();
    for (const UiWidgetInfo& w : widgets) {
        if (!w.shown || w.kind == UiWidgetKind::Image || w.kind == UiWidgetKind::Text) continue;
        m_controls.push_back({&w.object(), static_cast<const Selectable*>(w.widget), w.kind == UiWidgetKind::Button});
    }

    for (const UiWidgetInfo& w : widgets) {
        if (!w.shown || w.rect.width <= 0.0f || w.rect.height <= 0.0f) continue;
        switch (w.kind) {
        case UiWidgetKind::Image:
            if (const auto* image = dynamic_cast<const Image*>(w.widget)) paintImage(list, w, *image, stateOf(w));
            break;
        case UiWidgetKind::Text:
            if (const auto* text = dynamic_cast<const Text*>(w.widget)) paintText(list, w, *text, stateOf(w));
            break;
        case UiWidgetKind::Toggle: paintToggle(list, w); break;
        // Buttons, sliders and scrollbars are drawn by their images.
        case UiWidgetKind::Button:
        case UiWidgetKind::Slider:
        case UiWidgetKind::Scrollbar: break;
        }
    }
    // The keyboard and pad focus: a bright frame round the control, drawn over everything.
    for (const UiWidgetInfo& w : widgets) {
        if (!w.focused || !w.shown) continue;
        const float pad = 6.0f;
        const ImVec2 min{w.rect.x * m_toUnitsX - pad, w.rect.y * m_toUnitsY - pad};
        const ImVec2 max{(w.rect.x + w.rect.width) * m_toUnitsX + pad, (w.rect.y + w.rect.height) * m_toUnitsY + pad};
        list.AddRect(min, max, IM_COL32(255, 255, 255, 255), 10.0f, 0, 6.0f);
        list.AddRect({min.x - 4, min.y - 4}, {max.x + 4, max.y + 4}, IM_COL32(255, 200, 30, 255), 12.0f, 0, 3.0f);
    }
}

UiPainter::ControlState UiPainter::stateOf(const UiWidgetInfo& info) const {
    if (m_controls.empty()) return {};
    for (const Transform* t = &info.object().transform(); t; t = t->parent()) {
        const SceneObject* o = &t->sceneObject();
        for (const Control& c : m_controls) {
            if (c.object != o) continue;
            ControlState s;
            s.pressed = c.selectable->isPressed();
            s.locked = !c.selectable->interactable;
            s.sunk = s.pressed && c.isButton;
            return s;
        }
    }
    return {};
}

void UiPainter::paintImage(ImDrawList& list, const UiWidgetInfo& info, const Image& image, const ControlState& state) {
    Vec4 color = image.color;
    color.w *= info.alpha;
    if (state.pressed) color = lit(color);
    if (state.locked) color = greyedOut(color);
    if (color.w <= 0.0f) return;
    const float ppu = info.pixelsPerUnit * m_toUnitsY;
    const bool ownFace = image.sprite == "button";
    // Whatever sits on a held button's face goes down with it; the face itself sinks inside its rect.
    const float sink = state.sunk && !ownFace ? kButtonEdge * ppu : 0.0f;
    const auto toBox = [&](const UiRect& r) {
        return Box{{r.x * m_toUnitsX, r.y * m_toUnitsY + sink}, {(r.x + r.width) * m_toUnitsX, (r.y + r.height) * m_toUnitsY + sink}};
    };
    const Box full = toBox(info.rect);
    const Box part = toBox(image.filledRect(info.rect));
    const ImU32 col = toColor(color);
    // Hides what is drawn under it (a see-through panel shows its shadow through).
    const bool solid = color.w >= 0.999f;

    // Corners on the screen's edges stay square, so a bar along an edge or a full-screen shade has no gaps.
    const auto cornerFlags = [&](const Box& b) {
        const float e = 0.5f;
        const bool left = b.min.x <= e, top = b.min.y <= e, right = b.max.x >= m_screenW - e, bottom = b.max.y >= m_screenH - e;
        ImDrawFlags f = 0;
        if (!left && !top) f |= ImDrawFlags_RoundCornersTopLeft;
        if (!right && !top) f |= ImDrawFlags_RoundCornersTopRight;
        if (!left && !bottom) f |= ImDrawFlags_RoundCornersBottomLeft;
        if (!right && !bottom) f |= ImDrawFlags_RoundCornersBottomRight;
        return f == 0 ? ImDrawFlags_RoundCornersNone : f;
    };

    const std::string& sprite = image.sprite;
    if (sprite.empty()) {
        if (!part.empty()) fillRoundRect(list, part.min, part.max, col, roundingFor(part, kPlainRounding, ppu), cornerFlags(part));
    } else if (sprite == "panel") {
        if (part.empty()) return;
        const float r = roundingFor(part, kRounding, ppu);
        const ImDrawFlags corners = cornerFlags(part);
        shadow(list, part, r, color.w, ppu, solid ? coveredInside(part.min, part.max, r) : ImVec4());
        fillRoundRect(list, part.min, part.max, col, r, corners);
        // A faint light rim keeps a dark panel apart from a dark scene behind it.
        list.AddRect(part.min, part.max, toColor({1.0f, 1.0f, 1.0f, 0.1f * color.w}), r, corners, std::max(1.0f, 1.5f * ppu));
    } else if (sprite == "button") {
        if (part.empty()) return;
        const float r = roundingFor(part, kRounding, ppu);
        const float edge = std::min(kButtonEdge * ppu, part.height() * 0.15f);
        if (state.sunk) {
            const Box face{{part.min.x, part.min.y + edge}, part.max};
            fillRoundRect(list, face.min, face.max, col, r);
        } else {
            const Box face{part.min, {part.max.x, part.max.y - edge}};
            shadow(list, part, r, color.w, ppu, solid ? coveredInside(part.min, part.max, r) : ImVec4());
            fillRoundRect(list, part.min, part.max, toColor(darker(color, 0.6f)), r, 0,
                          solid ? coveredInside(face.min, face.max, r) : ImVec4());
            fillRoundRect(list, face.min, face.max, col, r);
        }
        // A thin gloss along the top of the face.
        const float y = part.min.y + (state.sunk ? edge : 0.0f) + std::max(1.0f, 2.5f * ppu);
        list.AddLine({part.min.x + r, y}, {part.max.x - r, y}, toColor({1.0f, 1.0f, 1.0f, 0.22f * color.w}), std::max(1.0f, 2.0f * ppu));
    } else if (sprite == "bar") {
        if (!part.empty()) fillRoundRect(list, part.min, part.max, col, part.height() * 0.5f);
    } else if (sprite == "frame") {
        const float t = std::max(2.0f, kFrameWidth * ppu);
        list.AddRect(full.min, full.max, col, t * 0.5f, 0, t);
    } else {
        const bool clip = image.type == Image::Type::Filled;
        if (clip) list.PushClipRect(part.min, part.max, true);
        // Light pictures get a soft dark drop, like light letters, so that a lamp reads over the sky.
        if (luminance(color) > 0.5f) {
            const float drop = std::max(1.0f, std::min(full.width(), full.height()) * 0.03f);
            drawSpriteIcon(list, sprite, {full.min.x, full.min.y + drop}, {full.max.x, full.max.y + drop},
                           toColor({0.0f, 0.0f, 0.0f, 0.35f * color.w}));
        }
        if (!drawSpriteIcon(list, sprite, full.min, full.max, col)) {
            if (m_unknownSprites.insert(sprite).second)
                m_engine.log().warnf("No picture for sprite '{}': drawn as a plain rounded rectangle", sprite);
            fillRoundRect(list, full.min, full.max, toColor({0.55f, 0.56f, 0.6f, color.w}), roundingFor(full, kRounding, ppu));
        }
        if (clip) list.PopClipRect();
    }
}

void UiPainter::paintText(ImDrawList& list, const UiWidgetInfo& info, const Text& text, const ControlState& state) const {
    if (text.text.empty()) return;
    Vec4 color = text.color;
    color.w *= info.alpha;
    if (state.locked) color = greyedOut(color);
    if (color.w <= 0.0f) return;
    const float ppu = info.pixelsPerUnit * m_toUnitsY;
    const float pixels = static_cast<float>(text.fontSize) * ppu;
    if (pixels < 1.0f) return;
    ImFont* font = fontFor(pixels);
    if (!font) return;

    const float sink = state.sunk ? kButtonEdge * ppu : 0.0f;
    const Box box{{info.rect.x * m_toUnitsX, info.rect.y * m_toUnitsY + sink},
                  {(info.rect.x + info.rect.width) * m_toUnitsX, (info.rect.y + info.rect.height) * m_toUnitsY + sink}};
    const ImVec4 clip(box.min.x, box.min.y, box.max.x, box.max.y);

    const char* begin = text.text.data();
    const char* end = begin + text.text.size();
    const int lines = 1 + static_cast<int>(std::count(begin, end, '\n'));
    const float height = pixels * static_cast<float>(lines);
    float y = box.min.y;
    if (isMiddle(text.alignment)) y += (box.height() - height) * 0.5f;
    else if (isLower(text.alignment)) y += box.height() - height;

    // Light letters get a soft dark drop so that they read over a bright sky as well as on a panel.
    const bool dropShadow = luminance(color) > 0.6f;
    const ImU32 col = toColor(color);
    const ImU32 shade = toColor({0.0f, 0.0f, 0.0f, 0.45f * color.w});
    const float drop = std::max(1.0f, pixels * 0.05f);
    for (const char* line = begin; line <= end; y += pixels) {
        const char* lineEnd = std::find(line, end, '\n');
        const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, line, lineEnd).x;
        float x = box.min.x;
        if (isHorizontallyCentred(text.alignment)) x += (box.width() - width) * 0.5f;
        else if (isRight(text.alignment)) x += box.width() - width;
        if (dropShadow) list.AddText(font, pixels, {x, y + drop}, shade, line, lineEnd, 0.0f, &clip);
        list.AddText(font, pixels, {x, y}, col, line, lineEnd, 0.0f, &clip);
        line = lineEnd + 1;
    }
}

void UiPainter::paintToggle(ImDrawList& list, const UiWidgetInfo& info) const {
    const auto& toggle = *static_cast<const Toggle*>(info.widget);
    const float ppu = info.pixelsPerUnit * m_toUnitsY;
    const Box b{{info.rect.x * m_toUnitsX, info.rect.y * m_toUnitsY},
                {(info.rect.x + info.rect.width) * m_toUnitsX, (info.rect.y + info.rect.height) * m_toUnitsY}};
    const float r = roundingFor(b, kRounding, ppu);
    float alpha = info.alpha;
    if (!toggle.interactable) alpha *= 0.6f;
    // Under the checkmark and the label, which are drawn after it.
    if (toggle.isPressed()) fillRoundRect(list, b.min, b.max, toColor({1.0f, 1.0f, 1.0f, 0.18f * alpha}), r);
    if (toggle.isOn()) {
        const float t = std::max(2.0f, kToggleRing * ppu);
        const Box ring = b.grown(t * 0.5f);
        list.AddRect(ring.min, ring.max, toColor({1.0f, 1.0f, 1.0f, 0.9f * alpha}), r + t * 0.5f, 0, t);
    }
}

} // namespace hh
