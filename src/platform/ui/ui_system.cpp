/*
 * Lists the widgets of the canvases in draw order, and turns pointer, touch and key input into
 * presses, drags, releases and clicks. The listings and hitTest rest on walk, which carries a
 * frame and a UiChain down from each root canvas. Each frame, frameUpdate handles lifted pointers,
 * then new and held ones, then the keyboard focus. Focus moves pick from focusable, which uses
 * hitTest to leave out covered controls. Controls are kept as Ref across calls to press and
 * release, since those may destroy them.
 */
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
#include <limits>

namespace hh {

namespace {
/// The mouse's place among the pointers; touch screens number their fingers from zero.
constexpr long long kMousePointer = std::numeric_limits<long long>::min();

Vec2 centreOf(const UiRect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

template <size_t N>
bool anyPressed(const Input& in, const char* const (&keys)[N]) {
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return in.keyPressed(k); });
}
constexpr const char* kUpKeys[] = {"Up", "PadDpup", "PadStickUp"};
constexpr const char* kDownKeys[] = {"Down", "PadDpdown", "PadStickDown"};
constexpr const char* kLeftKeys[] = {"Left", "PadDpleft", "PadStickLeft"};
constexpr const char* kRightKeys[] = {"Right", "PadDpright", "PadStickRight"};
constexpr const char* kNextKeys[] = {"Tab"};
constexpr const char* kPreviousKeys[] = {"Backspace"};
constexpr const char* kConfirmKeys[] = {"Return", "PadA"};
} // namespace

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

// Climbs from the object to its scene root, putting each name in front: "Play", then "Panel/Play",
// then "Canvas/Panel/Play".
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
    // At least one pixel each way, so a window reported with zero size never gives an empty
    // screen.
    m_screen = Vec2{static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
}

void UiSystem::canvasAdded(Canvas& canvas) {
    // Until the first walk has scanned the scenes, an announced canvas is ignored; the scan finds
    // it, and adding it here too would list it twice.
    if (m_canvasesComplete) m_canvases.emplace_back(canvas);
}

template <class Visit>
void UiSystem::walk(Visit&& visit, bool activeOnly) const {
    if (!m_canvasesComplete) {
        // Once: the canvases made before this system was added; later ones announce themselves.
        for (const Scene* scene : m_engine.scenes().allScenes()) {
            for (const auto& o : scene->objects()) {
                for (Canvas* c : o->getComponents<Canvas>()) m_canvases.emplace_back(*c);
            }
        }
        m_canvasesComplete = true;
    }
    // Must come before the loop below, which uses each reference without a null check.
    std::erase_if(m_canvases, [](const Ref<Canvas>& c) { return !c || c->sceneObject().isDestroyed(); });
    std::vector<const Canvas*> roots;
    for (const Ref<Canvas>& c : m_canvases) {
        // Nested canvases are reached through their root; starting from them as well would visit
        // their widgets twice.
        if (c->isRootCanvas()) roots.push_back(c.get());
    }
    // Stable, so canvases with equal sortOrder keep their order in m_canvases and do not swap
    // places between frames.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });

    // Visits an object's own widgets before its children, so children and later siblings come
    // later in draw order, on top. Each level hands its frame and chain down by value or const
    // reference, so siblings do not affect each other.
    struct Walker {
        Visit& visit;
        const Canvas* root;
        bool activeOnly;
        void operator()(const SceneObject& o, const UiFrame& frame, const UiChain& parentChain) const {
            // Ends the descent here, so testing activeSelf alone is enough: nothing below an
            // inactive object is reached.
            if (activeOnly && !o.activeSelf()) return;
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
    // A root canvas gets the whole screen as its frame; RectTransforms count from its children
    // down.
    for (const Canvas* root : roots)
        Walker{visit, root, activeOnly}(root->sceneObject(), uiCanvasFrame(*root, m_screen), UiChain{});
}

std::vector<UiWidgetInfo> UiSystem::widgets() const {
    std::vector<UiWidgetInfo> out;
    walk([&](UiWidget& w, const UiFrame& frame, const UiChain& chain, const Canvas& root) {
        out.push_back(describe(w, frame, chain, root));
    });
    return out;
}

std::vector<UiWidgetInfo> UiSystem::activeWidgets() const {
    std::vector<UiWidgetInfo> out;
    walk([&](UiWidget& w, const UiFrame& frame, const UiChain& chain, const Canvas& root) {
        out.push_back(describe(w, frame, chain, root));
    }, true);
    return out;
}

UiWidgetInfo UiSystem::describe(UiWidget& w, const UiFrame& frame, const UiChain& chain, const Canvas& root) const {
    UiWidgetInfo info;
    info.widget = &w;
    info.kind = w.kind();
    info.rect = uiScreenRect(frame, m_screen);
    info.pixelsPerUnit = frame.scale.y;
    info.alpha = chain.alpha;
    info.canvasSortOrder = root.sortOrder;
    // Hidden widgets are still listed by widgets(), with this flag false, so that callers can find
    // them by name.
    info.shown = w.isActiveAndEnabled() && chain.canvasesEnabled && chain.alpha > 0.0f;
    if (const auto* s = dynamic_cast<const Selectable*>(&w)) info.pressable = s->isPressableIn(chain);
    info.navigable = root.keyboardNavigation;
    info.focused = m_keyboardFocus && m_focus.get() == &w;
    return info;
}

Selectable* UiSystem::hitTest(Vec2 p) const {
    const Graphic* top = nullptr;
    walk([&](UiWidget& w, const UiFrame& frame, const UiChain& chain, const Canvas&) {
        const auto* g = dynamic_cast<const Graphic*>(&w);
        if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) return;
        // A graphic that fails here does not cover what lies behind it, so the pointer passes
        // through.
        if (!chain.canvasesEnabled || !chain.blocksRaycasts) return;
        // Later in draw order is on top.
        if (uiScreenRect(frame, m_screen).contains(p)) top = g;
    });
    if (!top) return nullptr;
    for (const Transform* t = &top->transform(); t; t = t->parent()) {
        for (const auto& c : t->sceneObject().components()) {
            auto* s = dynamic_cast<Selectable*>(c.get());
            // The nearest enabled control decides alone: if it cannot be pressed the result is
            // null, and a control further up is not tried.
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
        // Pressable beats shown, and shown beats hidden. The strict comparison below keeps the
        // first match in draw order among equals.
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

void UiSystem::pointerDown(long long id, Vec2 p) {
    HeldPointer& held = m_pointers[id];
    held.position = p;
    // Kept even when null: a finger that lands on nothing stays in the map, so it does not count
    // as new next frame and sliding it onto a control does not press it.
    held.pressed = hitTest(p);
    if (Selectable* s = held.pressed.get()) s->press();
    // Read again from the reference, because press may have destroyed the control.
    if (Selectable* s = held.pressed.get()) s->drag(p);
}

void UiSystem::pointerUp(const HeldPointer& held, Vec2 p) {
    Selectable* s = held.pressed.get();
    if (!s) return;
    // Two fingers on one control: it stays held until the last one lifts (this one is already gone
    // from the list).
    for (const auto& entry : m_pointers)
        if (entry.second.pressed.get() == s) return;
    Ref<Selectable> keep(s);
    // Both are taken before release, which may change the control's state or place. A click needs
    // the control still pressed and the pointer over it, so sliding off before lifting cancels it.
    const bool wasPressed = s->isPressed();
    const bool over = hitTest(p) == s;
    s->release();
    if (Selectable* still = keep.get(); still && wasPressed && over) still->click();
}

void UiSystem::frameUpdate() {
    const Input& in = m_engine.input();
    // Everything that is down this frame, by id; comparing it with m_pointers tells lifted, new
    // and held pointers apart.
    std::map<long long, Vec2> down(in.touches().begin(), in.touches().end());
    if (in.pointerDown) down[kMousePointer] = in.pointerPosition;

    // Lifted pointers first, so that a finger moving from one control to the next lets go before it grabs.
    for (auto it = m_pointers.begin(); it != m_pointers.end();) {
        if (down.count(it->first)) {
            ++it;
            continue;
        }
        // Copied, because the erase below destroys the entry. The erase comes first so that
        // pointerUp finds only the other pointers when it looks for one still holding the same
        // control.
        const long long id = it->first;
        const HeldPointer held = it->second;
        // A lifted finger is no longer among the touches, so its last known position is used; the
        // mouse still reports where it is.
        const Vec2 at = id == kMousePointer ? in.pointerPosition : held.position;
        it = m_pointers.erase(it);
        pointerUp(held, at);
    }
    for (const auto& [id, p] : down) {
        auto it = m_pointers.find(id);
        if (it == m_pointers.end()) {
            m_keyboardFocus = false; // a finger or the mouse: the keyboard focus goes away
            pointerDown(id, p);
            continue;
        }
        it->second.position = p;
        if (Selectable* s = it->second.pressed.get(); s && s->isPressed()) s->drag(p);
    }
    updateFocus(in);
}

bool UiSystem::setFocus(Selectable& control) {
    if (!canHoldFocus(control)) return false;
    m_focus = &control;
    m_keyboardFocus = true;
    return true;
}

Selectable* UiSystem::focused() const { return m_keyboardFocus ? m_focus.get() : nullptr; }

bool UiSystem::canHoldFocus(Selectable& s) const {
    if (!s.isPressable()) return false;
    const Canvas* canvas = nullptr;
    // Runs all the way up without stopping, so the topmost root canvas is the one whose
    // keyboardNavigation counts.
    for (const Transform* t = &s.transform(); t; t = t->parent())
        if (const auto* c = t->sceneObject().getComponent<Canvas>(); c && c->isRootCanvas()) canvas = c;
    if (canvas && !canvas->keyboardNavigation) return false;
    const auto* rt = s.sceneObject().getComponent<RectTransform>();
    // Without a RectTransform the cover test below is skipped.
    if (!rt) return true;
    // Covered by a panel on top (the level list over the mode buttons): not reachable.
    for (const UiWidgetInfo& info : widgets()) {
        // Only the centre is tested: a control overlapped at its edges can still hold the focus.
        if (info.widget == &s) return hitTest(centreOf(info.rect)) == &s;
    }
    return false;
}

std::vector<UiWidgetInfo> UiSystem::focusable() const {
    std::vector<UiWidgetInfo> out;
    for (const UiWidgetInfo& info : widgets()) {
        if (!info.pressable || !info.shown || !info.navigable) continue;
        if (info.rect.width <= 1.0f || info.rect.height <= 1.0f) continue; // hidden key-only buttons
        auto* s = static_cast<Selectable*>(info.widget);
        if (hitTest(centreOf(info.rect)) != s) continue;
        out.push_back(info);
    }
    return out;
}

void UiSystem::focusDefault() {
    const std::vector<UiWidgetInfo> all = focusable();
    const UiWidgetInfo* best = nullptr;
    for (const UiWidgetInfo& info : all) {
        if (!static_cast<Selectable*>(info.widget)->defaultFocus) continue;
        // The highest canvas wins, so a dialogue's default beats that of the screen under it; on a
        // tie the first in draw order stays.
        if (!best || info.canvasSortOrder > best->canvasSortOrder) best = &info;
    }
    if (!best && !all.empty()) best = &all.front();
    m_focus = best ? static_cast<Selectable*>(best->widget) : nullptr;
    // Nothing to focus (driving, with no dialogue up): the keys go back to their bindings.
    if (!m_focus) m_keyboardFocus = false;
}

void UiSystem::moveFocus(Vec2 dir) {
    // m_focus outlives m_keyboardFocus: after a mouse press, the next arrow key moves on from the
    // old control if that can still hold the focus.
    Selectable* from = m_focus.get();
    m_keyboardFocus = true;
    if (!from || !canHoldFocus(*from)) {
        focusDefault(); // the first key only shows where the focus is
        return;
    }
    const std::vector<UiWidgetInfo> all = focusable();
    Vec2 c{0.0f};
    for (const UiWidgetInfo& info : all)
        if (info.widget == from) c = centreOf(info.rect);
    const UiWidgetInfo* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const UiWidgetInfo& info : all) {
        if (info.widget == from) continue;
        const Vec2 d = centreOf(info.rect) - c;
        const float along = d.x * dir.x + d.y * dir.y;
        // Leaves out controls that are behind, level with or within a pixel of the current one in
        // this direction.
        if (along <= 1.0f) continue;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Sideways distance counts double. Moving right, a control 100 pixels straight ahead
        // scores 100, while one 60 ahead and 30 down scores 60 + 60 = 120 and loses.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = &info;
        }
    }
    // With nothing in that direction the focus stays where it is; it does not wrap round.
    if (best) m_focus = static_cast<Selectable*>(best->widget);
}

void UiSystem::updateFocus(const Input& in) {
    Vec2 dir{0.0f};
    // One direction per frame, with up tested first. Up is negative y because widget rectangles
    // have their origin at the top left.
    if (anyPressed(in, kUpKeys)) dir = {0, -1};
    else if (anyPressed(in, kDownKeys)) dir = {0, 1};
    else if (anyPressed(in, kLeftKeys)) dir = {-1, 0};
    else if (anyPressed(in, kRightKeys)) dir = {1, 0};
    const bool next = anyPressed(in, kNextKeys), previous = anyPressed(in, kPreviousKeys);
    const bool confirm = anyPressed(in, kConfirmKeys);

    // A screen that went away takes the focus with it: it lands on the default of the new one.
    if (m_keyboardFocus && (!m_focus || !canHoldFocus(*m_focus))) focusDefault();

    if (dir != Vec2{0.0f}) {
        moveFocus(dir);
    } else if (next || previous) {
        // Read before m_keyboardFocus is set, so that the first Tab only shows the default focus
        // and does not step past it.
        const bool had = m_keyboardFocus && m_focus;
        m_keyboardFocus = true;
        const std::vector<UiWidgetInfo> all = focusable();
        if (!had || all.empty()) {
            focusDefault();
        } else {
            auto it = std::find_if(all.begin(), all.end(), [&](const UiWidgetInfo& i) { return i.widget == m_focus.get(); });
            const long n = static_cast<long>(all.size());
            long at = it == all.end() ? 0 : (it - all.begin()) + (next ? 1 : -1);
            // Wraps at both ends. The added n is for stepping back from the first, as % keeps the
            // minus sign: with 5 controls, -1 becomes 4 and 5 becomes 0.
            at = ((at % n) + n) % n;
            m_focus = static_cast<Selectable*>(all[static_cast<size_t>(at)].widget);
        }
    } else if (confirm && m_keyboardFocus) {
        // Same order as a tap: press, release, click, with the reference checked after press in
        // case the control is gone.
        if (Selectable* s = m_focus.get(); s && s->isPressable()) {
            Ref<Selectable> held(s);
            s->press();
            if (Selectable* still = held.get()) {
                still->release();
                still->click();
            }
        }
    }
}

} // namespace hh
