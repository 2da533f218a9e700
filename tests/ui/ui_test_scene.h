// A fresh engine with the interface system and helpers to build small interface trees.
#pragma once

#include "fixtures/engine_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_system.h"

#include <string>

namespace hh::test {

class UiTest : public EngineTest {
public:
    UiTest() : ui(engine->addSystem<UiSystem>(*engine)) {}

    Scene& scene() {
        if (!m_scene) m_scene = &loadScene(0, [](Scene&) {});
        return *m_scene;
    }
    Canvas& canvas(const std::string& name, int sortOrder = 0) {
        auto& c = scene().createObject(name).addComponent<Canvas>();
        c.sortOrder = sortOrder;
        return c;
    }
    /// An object with a RectTransform placed by one anchor point, pivot, position and size.
    RectTransform& rect(const std::string& name, Component& parent, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
        auto& rt = scene().createObject(name, &parent.sceneObject()).addComponent<RectTransform>();
        rt.place(anchor, pivot, pos, size);
        return rt;
    }
    /// A 200 x 100 button with an image and a label, centred at `pos` from the parent's centre.
    Button& button(const std::string& name, Component& parent, Vec2 pos = Vec2{0.0f}, const std::string& label = "") {
        RectTransform& rt = rect(name, parent, Vec2{0.5f}, Vec2{0.5f}, pos, Vec2{200.0f, 100.0f});
        rt.sceneObject().addComponent<Image>();
        Button& b = rt.sceneObject().addComponent<Button>();
        if (!label.empty()) {
            RectTransform& lr = rect(name + "Label", rt, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{180.0f, 80.0f});
            Text& t = lr.sceneObject().addComponent<Text>();
            t.text = label;
        }
        return b;
    }

    /// Touches down at `p` for one frame, then optionally moves and lifts at `liftAt`.
    void touch(Vec2 p) {
        engine->input().pointerPosition = p;
        engine->input().pointerDown = true;
        runFrames(1);
    }
    void moveTo(Vec2 p) {
        engine->input().pointerPosition = p;
        runFrames(1);
    }
    void lift(Vec2 p) {
        engine->input().pointerPosition = p;
        engine->input().pointerDown = false;
        runFrames(1);
    }
    void tapAt(Vec2 p) {
        touch(p);
        lift(p);
    }
    static Vec2 centerOf(const Component& c) { return c.getComponent<RectTransform>()->screenRect().center(); }

    UiSystem& ui;

private:
    Scene* m_scene = nullptr;
};

/// Writes press, release and click into the journal, like the game's buttons with down and up lists.
class HoldButton : public Button {
public:
    CallbackList onDown, onUp;

protected:
    void onPressed() override {
        Button::onPressed();
        onDown.invoke();
    }
    void onReleased() override {
        Button::onReleased();
        onUp.invoke();
    }
};

} // namespace hh::test
