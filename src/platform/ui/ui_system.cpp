#include "platform/ui/ui_system.h"

#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_hierarchy.h"
#include "platform/ui/ui_layout.h"

#include <algorithm>

namespace hh {

const char* uiWidgetKindName(UiWidgetKind kind) {
    switch (kind) {
    case UiWidgetKind::Image: return "Image";
    case UiWidgetKind::Text: return "Text";
    case UiWidgetKind::Button: return "Button";
    case UiWidgetKind::Toggle: return "Toggle";
    case UiWidgetKind::Slider: return "Slider";
    case UiWidgetKind::Scrollbar: return "Scrollbar";
    }
    return "Widget";
}

std::string UiWidgetInfo::path() const {
    std::string p;
    for (const Transform* t = &object().transform(); t; t = t->parent())
        p = t->sceneObject().name + (p.empty() ? "" : "/" + p);
    return p;
}

std::string UiWidgetInfo::label() const {
    if (const auto* text = dynamic_cast<const Text*>(widget)) return text->text;
    if (dynamic_cast<const Selectable*>(widget)) {
        if (const Text* t = object().getComponentInChildren<Text>(true)) return t->text;
    }
    return {};
}

void UiSystem::setScreenSize(int width, int height) {
    m_screen = Vec2{static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
}

void UiSystem::canvasAdded(Canvas& canvas) {
    if (m_canvasesComplete) m_canvases.emplace_back(canvas);
}

template <class Visit>
void UiSystem::walk(Visit&& visit) const {
    if (!m_canvasesComplete) {
        // Once: the canvases made before this system was added; later ones announce themselves.
        for (const Scene* scene : m_engine.scenes().allScenes()) {
            for (const auto& o : scene->objects()) {
                for (Canvas* c : o->getComponents<Canvas>()) m_canvases.emplace_back(*c);
            }
        }
        m_canvasesComplete = true;
    }
    std::erase_if(m_canvases, [](const Ref<Canvas>& c) { return !c || c->sceneObject().isDestroyed(); });
    std::vector<const Canvas*> roots;
    for (const Ref<Canvas>& c : m_canvases) {
        if (c->isRootCanvas()) roots.push_back(c.get());
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });

    struct Walker {
        Visit& visit;
        const Canvas* root;
        void operator()(const SceneObject& o, const UiFrame& frame, const UiChain& parentChain) const {
            const UiChain chain = parentChain.through(o);
            for (const auto& c : o.components()) {
                if (auto* w = dynamic_cast<UiWidget*>(c.get())) visit(*w, frame, chain, *root);
            }
            for (const Transform* child : o.transform().children()) {
                const SceneObject& co = child->sceneObject();
                if (!co.isDestroyed()) (*this)(co, uiChildFrame(frame, co), chain);
            }
        }
    };
    for (const Canvas* root : roots)
        Walker{visit, root}(root->sceneObject(), uiCanvasFrame(*root, m_screen), UiChain{});
}

std::vector<UiWidgetInfo> UiSystem::widgets() const {
    std::vector<UiWidgetInfo> out;
    walk([&](UiWidget& w, const UiFrame& frame, const UiChain& chain, const Canvas& root) {
        UiWidgetInfo info;
        info.widget = &w;
        info.kind = w.kind();
        info.rect = uiScreenRect(frame, m_screen);
        info.pixelsPerUnit = frame.scale.y;
        info.alpha = chain.alpha;
        info.canvasSortOrder = root.sortOrder;
        info.shown = w.isActiveAndEnabled() && chain.canvasesEnabled && chain.alpha > 0.0f;
        if (const auto* s = dynamic_cast<const Selectable*>(&w)) info.pressable = s->isPressableIn(chain);
        out.push_back(info);
    });
    return out;
}

Selectable* UiSystem::hitTest(Vec2 p) const {
    const Graphic* top = nullptr;
    walk([&](UiWidget& w, const UiFrame& frame, const UiChain& chain, const Canvas&) {
        const auto* g = dynamic_cast<const Graphic*>(&w);
        if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) return;
        if (!chain.canvasesEnabled || !chain.blocksRaycasts) return;
        // Later in draw order is on top.
        if (uiScreenRect(frame, m_screen).contains(p)) top = g;
    });
    if (!top) return nullptr;
    for (const Transform* t = &top->transform(); t; t = t->parent()) {
        for (const auto& c : t->sceneObject().components()) {
            auto* s = dynamic_cast<Selectable*>(c.get());
            if (s && s->isActiveAndEnabled()) return s->isPressable() ? s : nullptr;
        }
    }
    return nullptr;
}

Selectable* UiSystem::findSelectable(std::string_view pathOrLabel) const {
    Selectable* best = nullptr;
    int bestRank = -1;
    for (const UiWidgetInfo& info : widgets()) {
        auto* s = dynamic_cast<Selectable*>(info.widget);
        if (!s || (info.path() != pathOrLabel && info.label() != pathOrLabel)) continue;
        const int rank = info.pressable ? 2 : (info.shown ? 1 : 0);
        if (rank > bestRank) {
            best = s;
            bestRank = rank;
        }
    }
    return best;
}

Button* UiSystem::findButton(std::string_view pathOrLabel) const {
    return dynamic_cast<Button*>(findSelectable(pathOrLabel));
}

bool UiSystem::tap(std::string_view pathOrLabel) {
    Selectable* s = findSelectable(pathOrLabel);
    if (!s || !s->isPressable()) return false;
    Ref<Selectable> held(s);
    s->press();
    // A press may hide or destroy the control (a button that closes its own panel).
    if (Selectable* still = held.get()) {
        still->release();
        still->click();
    }
    return true;
}

void UiSystem::frameUpdate() {
    const Input& in = m_engine.input();
    const Vec2 p = in.pointerPosition;
    if (in.pointerDown && !m_pointerWasDown) {
        m_pressed = hitTest(p);
        if (Selectable* s = m_pressed.get()) s->press();
        if (Selectable* s = m_pressed.get()) s->drag(p);
    } else if (in.pointerDown) {
        if (Selectable* s = m_pressed.get(); s && s->isPressed()) s->drag(p);
    } else if (m_pointerWasDown) {
        if (Selectable* s = m_pressed.get()) {
            const bool wasPressed = s->isPressed();
            const bool over = hitTest(p) == s;
            s->release();
            if (Selectable* still = m_pressed.get(); still && wasPressed && over) still->click();
        }
        m_pressed.reset();
    }
    m_pointerWasDown = in.pointerDown;
}

} // namespace hh
