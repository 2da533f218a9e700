// The interface system: the screen size, pointer and touch dispatch to the widgets of every loaded
// scene, and the list of widgets in draw order that the renderer draws and scripted play reads.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_widget.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hh {

class Button;
class Canvas;
class Selectable;
struct UiChain;
struct UiFrame;

/// One widget as the player sees it this frame.
struct UiWidgetInfo {
    UiWidget* widget = nullptr;
    UiWidgetKind kind = UiWidgetKind::Image;
    /// Screen pixels, origin top left.
    UiRect rect;
    /// Screen pixels per canvas unit here (canvas scale times the transform scales above): a text's
    /// font size in pixels is its fontSize times this.
    float pixelsPerUnit = 1.0f;
    /// The canvas groups' alphas multiplied; the renderer multiplies the widget's colour by it.
    float alpha = 1.0f;
    int canvasSortOrder = 0;
    /// Drawn: active, enabled, every canvas above enabled, and not faded out by a canvas group.
    bool shown = false;
    /// Can be pressed now (see Selectable::isPressable); always false for images and texts.
    bool pressable = false;
    /// Its canvas takes the keyboard and pad focus.
    bool navigable = false;
    /// Holds the keyboard and pad focus.
    bool focused = false;

    SceneObject& object() const { return widget->sceneObject(); }
    /// "Canvas/Panel/Play": the object's path from its scene root.
    std::string path() const;
    /// A text's own text; for a control, the text of the first label on or below it.
    std::string label() const;
};

class UiSystem : public EngineSystem {
public:
    /// The screen headless runs lay the interface out on.
    static constexpr Vec2 kHeadlessScreen{1280.0f, 720.0f};

    explicit UiSystem(Engine& engine) : m_engine(engine) {}

    Vec2 screenSize() const { return m_screen; }
    /// Set by the host when the window opens or changes size.
    void setScreenSize(int width, int height);

    /// Every widget of the loaded scenes, hidden ones included, in draw order: root canvases by
    /// sortOrder, then depth first down the hierarchy in sibling order.
    std::vector<UiWidgetInfo> widgets() const;
    /// The widgets of active objects only, in the same order: what a frame can show. Hidden panels (a
    /// level's mission controls, closed dialogues) are passed over without a look inside.
    std::vector<UiWidgetInfo> activeWidgets() const;

    /// The control a touch at this point would press: the topmost pointer-catching graphic that is
    /// shown to the pointer, handed to the nearest control at or above it. Null when nothing pressable
    /// is hit, including when a graphic without a pressable control covers the point.
    Selectable* hitTest(Vec2 screenPoint) const;

    /// A control by object path ("Canvas/PausePanel/Resume") or by label text; among several matches
    /// the pressable one wins, then a shown one.
    Selectable* findSelectable(std::string_view pathOrLabel) const;
    Button* findButton(std::string_view pathOrLabel) const;
    /// Taps a control found as above: press, release and click, as a finger would. False when there is
    /// no such control or it cannot be pressed.
    bool tap(std::string_view pathOrLabel);

    /// Pointer dispatch from the engine's input, for the mouse and every finger on its own: press on
    /// touch down, drag while held, release on lift and click when lifted over the control that was
    /// pressed. Then the keyboard and pad focus: arrows, d-pad or left stick move it, Tab and
    /// Backspace step through the controls, Enter or A press the focused control.
    void frameUpdate() override;

    /// The control holding the keyboard focus, while the player is using the keyboard or a pad (the
    /// mouse or a finger puts the focus away); null otherwise.
    Selectable* focused() const;
    /// Moves the focus as an arrow key would: (1, 0) right, (0, 1) down, in screen directions.
    void moveFocus(Vec2 direction);
    /// Puts the keyboard focus on `control` if it can take it now (shown, pressable, not covered).
    bool setFocus(Selectable& control);

    /// Every canvas tells the system it exists, so that listing the interface never searches the scenes.
    void canvasAdded(Canvas& canvas);

private:
    template <class Visit>
    void walk(Visit&& visit, bool activeOnly = false) const;
    UiWidgetInfo describe(UiWidget& w, const UiFrame& frame, const UiChain& chain, const Canvas& root) const;

    struct HeldPointer {
        Ref<Selectable> pressed;
        Vec2 position{0.0f};
    };
    void pointerDown(long long id, Vec2 p);
    void pointerUp(const HeldPointer& held, Vec2 p);
    void updateFocus(const Input& in);
    /// Controls the focus can land on: shown, pressable, on a navigable canvas and not covered.
    std::vector<UiWidgetInfo> focusable() const;
    bool canHoldFocus(Selectable& s) const;
    void focusDefault();

    Engine& m_engine;
    Vec2 m_screen = kHeadlessScreen;
    std::map<long long, HeldPointer> m_pointers;
    Ref<Selectable> m_focus;
    bool m_keyboardFocus = false;
    /// Every canvas in the order they were made; destroyed ones drop out. Until the first listing, the
    /// canvases made before the system existed are not in it yet.
    mutable std::vector<Ref<Canvas>> m_canvases;
    mutable bool m_canvasesComplete = false;
};

} // namespace hh
