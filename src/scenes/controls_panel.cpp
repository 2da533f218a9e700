/*
 * Builds the controls screen as a tree of widgets: a dimmed full-size panel, a box on it, gearbox
 * and steering choices on the left and the table of actions on the right. Two components on the
 * box do the work afterwards. ToggleControls handles the gearbox button and the steering toggles,
 * and ControlsRemapPanel handles the key and pad cells and the reset. The builder hands each of
 * them pointers to the widgets it needs, and the widgets' callbacks lead back to the component.
 * Callbacks hold a Ref and test it on each press, so a press after its target is gone does
 * nothing.
 */
#include "scenes/controls_panel.h"

#include "platform/input/action_map.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "scenes/ui_kit.h"
#include "vehicle/controls_remap_panel.h"
#include "vehicle/toggle_controls.h"

namespace hh {

namespace {

const Vec4 kGold{1.0f, 0.82f, 0.2f, 1.0f};
const Vec4 kCell{0.2f, 0.23f, 0.3f, 1.0f};
const Vec4 kChoice{0.16f, 0.19f, 0.25f, 1.0f};

/// One control scheme's choice: an icon and a name in a box that is ringed while chosen.
Toggle& schemeToggle(Scene& s, SceneObject& parent, ToggleGroup& group, const std::string& name, const std::string& label,
                     const char* sprite, float y) {
    Image& bg = uiPanel(s, parent, name, {ui::kTopLeft, ui::kTopLeft, {60, y}, {560, 100}}, kChoice, "button");
    Toggle& t = bg.sceneObject().addComponent<Toggle>();
    Image& icon = uiPanel(s, bg.sceneObject(), "Icon", {ui::kLeft, ui::kLeft, {20, 0}, {76, 76}}, ui::kLightText, sprite);
    // The icon lies on top of the toggle's background, so it must not take the pointer hits meant
    // for the toggle. The tick is treated the same way below.
    icon.raycastTarget = false;
    Text& l = uiLabel(s, bg.sceneObject(), "Label", label, 44, {ui::kLeft, ui::kLeft, {120, 0}, {420, 90}});
    l.alignment = TextAnchor::MiddleLeft;
    Image& mark = uiPanel(s, bg.sceneObject(), "Check", {ui::kRight, ui::kRight, {-20, 0}, {56, 56}}, {0.3f, 0.9f, 0.4f, 1.0f}, "tick");
    mark.raycastTarget = false;
    // The tick is the graphic tied to the toggle's state. It starts disabled, so a newly built
    // choice shows no tick.
    t.graphic = &mark;
    mark.setEnabled(false);
    t.setGroup(&group);
    return t;
}

} // namespace

SceneObject& buildControlsPanel(Scene& s, SceneObject& parent, SceneObject* openedFrom) {
    Image& dim = uiFullPanel(s, parent, "ControlsPanel", {0.0f, 0.0f, 0.0f, 0.7f});
    SceneObject& panel = dim.sceneObject();
    SceneObject& box =
        uiPanel(s, panel, "Box", {ui::kCenter, ui::kCenter, {0, 0}, {1840, 1040}}, {0.08f, 0.1f, 0.14f, 0.97f}, "panel")
            .sceneObject();
    uiLabel(s, box, "Title", "CONTROLS", 72, {ui::kTop, ui::kTop, {0, -14}, {900, 96}}, kGold);

    // Left: how the vehicle shifts and how it is steered.
    auto& toggles = box.addComponent<ToggleControls>();
    // The lambdas below copy this Ref rather than capture the local reference, because they run
    // long after this function has returned.
    Ref<ToggleControls> tc(toggles);
    uiLabel(s, box, "GearboxCaption", "Gearbox", 40, {ui::kTopLeft, ui::kTopLeft, {60, -110}, {560, 56}}, kGold).alignment =
        TextAnchor::MiddleLeft;
    // Built with an empty label because the icon and text are added as its children below. Both
    // are then handed to ToggleControls, so "Semi auto Gear" and its icon are only the starting
    // look. Offsets count down from the box's top: the button begins at -170 and is 130 high, so
    // it ends at -300, just above the hint at -305.
    Button& gearbox = uiButton(s, box, "GearboxButton", "", {ui::kTopLeft, ui::kTopLeft, {60, -170}, {560, 130}}, [tc] {
        if (ToggleControls* t = tc.get()) t->GearChange();
    }, "", kChoice);
    Image& gearIcon = uiPanel(s, gearbox.sceneObject(), "Icon", {ui::kLeft, ui::kLeft, {20, 0}, {100, 100}}, ui::kLightText, "gear_semi");
    gearIcon.raycastTarget = false;
    Text& gearLabel = uiLabel(s, gearbox.sceneObject(), "Label", "Semi auto Gear", 46, {ui::kLeft, ui::kLeft, {140, 0}, {400, 110}});
    gearLabel.alignment = TextAnchor::MiddleLeft;
    toggles.gearboxImage = &gearIcon;
    toggles.gearText = &gearLabel;
    uiLabel(s, box, "GearboxHint", "Tap to change.  Manual: E / Q shift.", 30, {ui::kTopLeft, ui::kTopLeft, {60, -305}, {560, 44}})
        .alignment = TextAnchor::MiddleLeft;

    uiLabel(s, box, "SchemeCaption", "Steering", 40, {ui::kTopLeft, ui::kTopLeft, {60, -370}, {560, 56}}, kGold).alignment =
        TextAnchor::MiddleLeft;
    // All three schemes join this one group, which is what ties them together as alternatives.
    // They are 100 high and 110 apart, leaving gaps of 10, and the last ends at -750, just above
    // the line for the tilt message at -755.
    auto& group = box.addComponent<ToggleGroup>();
    Toggle& buttons = schemeToggle(s, box, group, "ButtonsToggle", "Buttons", "steer_left", -430);
    Toggle& wheel = schemeToggle(s, box, group, "WheelToggle", "Steering wheel", "wheel", -540);
    Toggle& tilt = schemeToggle(s, box, group, "TiltToggle", "Tilt", "tilt", -650);
    toggles.ButtonToggle = &buttons;
    toggles.SteerToggle = &wheel;
    toggles.TiltToggle = &tilt;
    // The new state is passed on unfiltered, so the handler has to cope with false as well as
    // true. The other two schemes work the same way.
    buttons.onValueChanged.add([tc](bool on) {
        if (ToggleControls* t = tc.get()) t->ButtonControls(on);
    });
    wheel.onValueChanged.add([tc](bool on) {
        if (ToggleControls* t = tc.get()) t->SteeringControls(on);
    });
    tilt.onValueChanged.add([tc](bool on) {
        if (ToggleControls* t = tc.get()) t->TiltControls(on);
    });
    Text& why = uiLabel(s, box, "TiltUnavailable", "", 28, {ui::kTopLeft, ui::kTopLeft, {60, -755}, {560, 40}},
                        {1.0f, 0.6f, 0.5f, 1.0f});
    why.alignment = TextAnchor::MiddleLeft;
    toggles.tiltUnavailableText = &why;

    // Right: every action with its key and pad button.
    auto& remap = box.addComponent<ControlsRemapPanel>();
    Ref<ControlsRemapPanel> rp(remap);
    // The outer panel is handed over, not the box, because the dimming behind the box belongs to
    // the screen too.
    remap.panel = &panel;
    if (openedFrom) remap.closeWith = openedFrom;
    // Row i starts at top - 56 - 52 * i: the first at -166, the second at -218. Cells are 6
    // shorter than the row pitch, which leaves the gap between rows. The box is 1040 high, so 16
    // rows fit (the last ends at -992) and a 17th would run past the bottom edge at -1044.
    const float tableX = 700, rowH = 52, top = -110;
    // Captures by reference, which works only because it is called while this function is still
    // running. Don't store it or use it as a callback.
    const auto header = [&](const char* name, const char* text, float x, float w) {
        uiLabel(s, box, name, text, 36, {ui::kTopLeft, ui::kTopLeft, {x, top}, {w, 50}}, kGold).alignment = TextAnchor::MiddleLeft;
    };
    header("ActionHeader", "Action", tableX, 380);
    header("KeyHeader", "Key", tableX + 400, 330);
    header("PadHeader", "Pad", tableX + 750, 330);
    // The default bindings supply only the list of actions, their order and their labels. The key
    // and pad texts start empty and are reached through `remap.rows`.
    const std::vector<ActionBinding> actions = ActionMap::defaults();
    for (size_t i = 0; i < actions.size(); ++i) {
        const ActionBinding& a = actions[i];
        const float y = top - 56 - rowH * static_cast<float>(i);
        SceneObject& row = s.createObject("Row_" + a.action, &box);
        // Each row is stretched over the whole box, so its cells can use the same top-left
        // coordinates as the headers.
        row.addComponent<RectTransform>().stretch();
        uiLabel(s, row, "Action", a.label, 34, {ui::kTopLeft, ui::kTopLeft, {tableX, y}, {380, rowH - 6}}).alignment =
            TextAnchor::MiddleLeft;
        // The callbacks need their own copy of the name, since `a` refers into a local vector that
        // is gone once the screen is built.
        const std::string action = a.action;
        // The flag passed to beginRebind tells the columns apart: false for the key, true for the
        // pad button.
        Button& keyCell = uiButton(s, row, "Key", "", {ui::kTopLeft, ui::kTopLeft, {tableX + 400, y}, {330, rowH - 6}}, [rp, action] {
            if (ControlsRemapPanel* p = rp.get()) p->beginRebind(action, false);
        }, "", kCell);
        Button& padCell = uiButton(s, row, "Pad", "", {ui::kTopLeft, ui::kTopLeft, {tableX + 750, y}, {330, rowH - 6}}, [rp, action] {
            if (ControlsRemapPanel* p = rp.get()) p->beginRebind(action, true);
        }, "", kCell);
        Text& keyText = uiLabel(s, keyCell.sceneObject(), "Label", "", 32, {ui::kCenter, ui::kCenter, {0, 0}, {320, rowH - 8}});
        Text& padText = uiLabel(s, padCell.sceneObject(), "Label", "", 32, {ui::kCenter, ui::kCenter, {0, 0}, {320, rowH - 8}});
        // Ties the action's name to its two texts, in the same order as the rows on screen.
        remap.rows.push_back({a.action, &keyText, &padText});
    }
    Text& notice = uiLabel(s, box, "Notice", "", 32, {ui::kBottomLeft, ui::kBottomLeft, {60, 160}, {600, 90}},
                           {1.0f, 0.85f, 0.25f, 1.0f});
    notice.alignment = TextAnchor::MiddleLeft;
    remap.noticeText = &notice;

    uiButton(s, box, "ResetButton", "Reset to defaults", {ui::kBottomLeft, ui::kBottomLeft, {60, 40}, {380, 100}}, [rp] {
        if (ControlsRemapPanel* p = rp.get()) p->resetToDefaults();
    }, "", ui::kRoundButton);
    // Back only deactivates the panel. The tree stays in place, so the same screen can be shown
    // again without being rebuilt.
    Ref<SceneObject> self(&panel);
    Button& back = uiButton(s, box, "BackButton", "Back", {ui::kBottomLeft, ui::kBottomLeft, {460, 40}, {200, 100}}, [self] {
        if (SceneObject* p = self.get()) p->setActive(false);
    });
    back.defaultFocus = true;
    panel.setActive(false);
    return panel;
}

} // namespace hh
