/*
 * Builds interface elements as scene objects under a given parent and returns a reference to the
 * main component (the object itself for a canvas), so that the caller can go on setting it up. A
 * canvas comes first; panels, labels and buttons then hang below it. Both kinds of button go
 * through one template that puts background, icon and label together, and differ in the component
 * placed on the background object.
 */
#include "scenes/ui_kit.h"

#include "events/event_trigg_button.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace hh {

namespace {
RectTransform& rect(SceneObject& o, const UiPlace& at) {
    auto& r = o.addComponent<RectTransform>();
    r.place(at.anchor, at.pivot, at.position, at.size);
    return r;
}

template <class B>
B& makeButton(Scene& scene, SceneObject& parent, const std::string& name, const std::string& label, const UiPlace& at,
              const std::string& sprite, const Vec4& color) {
    SceneObject& o = scene.createObject(name, &parent);
    rect(o, at);
    auto& bg = o.addComponent<Image>();
    bg.color = color;
    bg.sprite = "button";
    if (!sprite.empty()) {
        // The icon is a square of 60% of the button's height, raised by 12% when a label needs
        // room below it: at height 200 it is 120 across and 24 above the centre.
        Image& icon = uiPanel(scene, o, "Icon", {ui::kCenter, ui::kCenter, {0, label.empty() ? 0.0f : at.size.y * 0.12f},
                                                {at.size.y * 0.6f, at.size.y * 0.6f}},
                              ui::kLightText, sprite);
        icon.raycastTarget = false;
    }
    if (!label.empty()) {
        const bool withIcon = !sprite.empty();
        // The font follows the height but stops at 56: without an icon a height of 100 gives 42,
        // and 200 would give 84 but is held at 56; with an icon 200 gives 44.
        const int size = static_cast<int>(std::min(at.size.y * (withIcon ? 0.22f : 0.42f), 56.0f));
        // The background's brightness picks the text colour: white sums to 3.0 and gets dark text,
        // kRed sums to 1.2 and gets light text.
        Text& t = uiLabel(scene, o, "Label", label, size,
                          {withIcon ? ui::kBottom : ui::kCenter, withIcon ? ui::kBottom : ui::kCenter,
                           {0, withIcon ? at.size.y * 0.04f : 0.0f}, {at.size.x, withIcon ? at.size.y * 0.3f : at.size.y}},
                          color.x + color.y + color.z > 1.8f ? ui::kDarkText : ui::kLightText);
        t.raycastTarget = false;
    }
    return o.addComponent<B>();
}
} // namespace

SceneObject& uiCanvas(Scene& scene, const std::string& name, int sortOrder) {
    SceneObject& o = scene.createObject(name);
    auto& c = o.addComponent<Canvas>();
    c.sortOrder = sortOrder;
    return o;
}

Image& uiPanel(Scene& scene, SceneObject& parent, const std::string& name, const UiPlace& at, const Vec4& color,
               const std::string& sprite) {
    SceneObject& o = scene.createObject(name, &parent);
    rect(o, at);
    auto& img = o.addComponent<Image>();
    img.color = color;
    img.sprite = sprite;
    return img;
}

Image& uiFullPanel(Scene& scene, SceneObject& parent, const std::string& name, const Vec4& color) {
    SceneObject& o = scene.createObject(name, &parent);
    o.addComponent<RectTransform>().stretch();
    auto& img = o.addComponent<Image>();
    img.color = color;
    return img;
}

Text& uiLabel(Scene& scene, SceneObject& parent, const std::string& name, const std::string& text, int fontSize,
              const UiPlace& at, const Vec4& color) {
    SceneObject& o = scene.createObject(name, &parent);
    rect(o, at);
    auto& t = o.addComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.raycastTarget = false;
    return t;
}

Button& uiButton(Scene& scene, SceneObject& parent, const std::string& name, const std::string& label,
                 const UiPlace& at, std::function<void()> onClick, const std::string& sprite, const Vec4& color) {
    Button& b = makeButton<Button>(scene, parent, name, label, at, sprite, color);
    // An empty function is not registered, so a caller may pass none and add to onClick later.
    if (onClick) b.onClick.add(std::move(onClick));
    return b;
}

EventTriggButton& uiHoldButton(Scene& scene, SceneObject& parent, const std::string& name, const std::string& label,
                               const UiPlace& at, const std::string& sprite, const Vec4& color) {
    return makeButton<EventTriggButton>(scene, parent, name, label, at, sprite, color);
}

} // namespace hh
