// Helpers for building interface layouts in code: canvases, panels, labels and buttons placed by
// anchor, pivot, position and size in canvas units (1920 x 1080 reference, origin bottom left).
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/math.h"
#include "platform/core/scene.h"

#include <functional>
#include <string>

namespace hh {

class Button;
class EventTriggButton;
class Image;
class Text;

struct UiPlace {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0.0f};
    Vec2 size{100.0f, 100.0f};
};

namespace ui {
inline constexpr Vec2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kLeft{0, 0.5f}, kCenter{0.5f, 0.5f}, kRight{1, 0.5f},
    kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0};
inline const Vec4 kPanelColor{0.08f, 0.1f, 0.14f, 0.88f};
inline const Vec4 kButtonColor{0.96f, 0.72f, 0.12f, 1.0f};
inline const Vec4 kDarkText{0.1f, 0.1f, 0.12f, 1.0f};
inline const Vec4 kLightText{1.0f, 1.0f, 1.0f, 1.0f};
/// Dark round buttons with a light icon, a little see-through; red for stop and danger.
inline const Vec4 kRoundButton{0.12f, 0.14f, 0.18f, 0.78f};
inline const Vec4 kRed{0.85f, 0.2f, 0.15f, 1.0f};
} // namespace ui

/// A screen canvas (1920 x 1080 reference, scaled with the screen).
SceneObject& uiCanvas(Scene& scene, const std::string& name, int sortOrder = 0);
/// A rectangle with a colour (and a sprite name), placed in its parent.
Image& uiPanel(Scene& scene, SceneObject& parent, const std::string& name, const UiPlace& at, const Vec4& color,
               const std::string& sprite = "");
/// A panel filling its parent.
Image& uiFullPanel(Scene& scene, SceneObject& parent, const std::string& name, const Vec4& color);
Text& uiLabel(Scene& scene, SceneObject& parent, const std::string& name, const std::string& text, int fontSize,
              const UiPlace& at, const Vec4& color = ui::kLightText);
/// A button with a background, an optional icon sprite and a label (empty for icon buttons).
Button& uiButton(Scene& scene, SceneObject& parent, const std::string& name, const std::string& label,
                 const UiPlace& at, std::function<void()> onClick, const std::string& sprite = "",
                 const Vec4& color = ui::kButtonColor);
/// A button that reports press and release (pedals, horn), with a click callback too.
EventTriggButton& uiHoldButton(Scene& scene, SceneObject& parent, const std::string& name, const std::string& label,
                               const UiPlace& at, const std::string& sprite, const Vec4& color = ui::kButtonColor);

} // namespace hh
