// UiPainter: draws the interface over the 3-D view in every drawn frame, with Dear ImGui's draw lists:
// panels with their shadows, buttons that sink when pressed, bars, outlines, vector icons and labels,
// each where the interface system lays it out and faded by its canvas groups.
#pragma once

#include "platform/core/engine.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

struct ImDrawList;

namespace hh {

class Image;
class Selectable;
class Text;
struct UiWidgetInfo;

class UiPainter : public EngineSystem {
public:
    explicit UiPainter(Engine& engine) : m_engine(engine) {}

    /// Paints every shown widget of the interface system into `list`, in draw order. Needs the current
    /// Dear ImGui context with its font atlas built (the host calls it inside an ImGui frame). Screen
    /// pixels are turned into ImGui's units by the display's framebuffer scale.
    void paint(ImDrawList& list);

private:
    /// What the control a widget belongs to (the nearest one at or above it) does to its look.
    struct ControlState {
        bool pressed = false;
        /// Its control is a button being held: everything on the button's face moves down with it.
        bool sunk = false;
        /// Its control cannot be pressed now: greyed out.
        bool locked = false;
    };
    struct Control {
        const SceneObject* object = nullptr;
        const Selectable* selectable = nullptr;
        bool isButton = false;
    };

    ControlState stateOf(const UiWidgetInfo& info) const;
    void paintImage(ImDrawList& list, const UiWidgetInfo& info, const Image& image, const ControlState& state);
    void paintText(ImDrawList& list, const UiWidgetInfo& info, const Text& text, const ControlState& state) const;
    void paintToggle(ImDrawList& list, const UiWidgetInfo& info) const;

    Engine& m_engine;
    /// Screen pixels to ImGui units, and the screen in ImGui units, for this frame.
    float m_toUnitsX = 1.0f, m_toUnitsY = 1.0f;
    float m_screenW = 0.0f, m_screenH = 0.0f;
    std::vector<Control> m_controls;
    std::set<std::string, std::less<>> m_unknownSprites;
};

} // namespace hh
