// Toggles, toggle groups, sliders and scrollbars: their values, notifications and the pieces a renderer
// draws for them.
#include "ui_test_scene.h"

namespace hh::test {
namespace {

// Drives toggles, sliders and scrollbars by simulated touches and by direct setter calls, then
// compares their values, the notifications they sent and the screen rectangles of their parts.
// Toggles built by the fixture write their changes to a shared journal, where the order of entries
// matters; the slider and scrollbar tests collect reports in local variables. Pointer positions
// are worked out from the control's own screen rectangle, so the expected values follow from
// fractions of the track and not from pixel counts.
class ControlsTest : public UiTest {
protected:
    // Builds a 100 unit square with a 60 unit checkmark as its child. The toggle starts off, so
    // the mark is disabled by hand to agree with it; later changes are left to the toggle. The
    // callback logs entries such as "Sound:on".
    Toggle& toggle(Canvas& c, const std::string& name, Vec2 pos) {
        RectTransform& rt = rect(name, c, Vec2{0.5f}, Vec2{0.5f}, pos, Vec2{100.0f});
        rt.sceneObject().addComponent<Image>();
        Toggle& t = rt.sceneObject().addComponent<Toggle>();
        RectTransform& mark = rect(name + "Check", rt, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{60.0f});
        t.graphic = &mark.sceneObject().addComponent<Image>();
        t.graphic->setEnabled(false);
        t.onValueChanged.add([this, name](bool on) { journal.push_back(name + (on ? ":on" : ":off")); });
        return t;
    }
};

TEST_F(ControlsTest, ATapFlipsAToggleAndItsCheckmarkFollows) {
    Toggle& sound = toggle(canvas("Settings"), "Sound", Vec2{0.0f});
    tapAt(centerOf(sound));
    EXPECT_TRUE(sound.isOn());
    EXPECT_TRUE(sound.graphic->enabled());
    tapAt(centerOf(sound));
    EXPECT_FALSE(sound.isOn());
    EXPECT_FALSE(sound.graphic->enabled());
    EXPECT_EQ(journal, (std::vector<std::string>{"Sound:on", "Sound:off"}));
    // The silent setter still has to update the checkmark, though it adds nothing to the journal.
    // The count therefore stays at the two entries made by the taps.
    sound.setIsOnWithoutNotify(true);
    sound.setIsOn(true); // no change, no call
    EXPECT_TRUE(sound.graphic->enabled());
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(ControlsTest, TogglesOfAGroupAreExclusiveAndTheOneOnStaysOn) {
    Canvas& c = canvas("Controls");
    ToggleGroup& group = c.sceneObject().addComponent<ToggleGroup>();
    Toggle& buttons = toggle(c, "Buttons", Vec2{-300.0f, 0.0f});
    Toggle& steer = toggle(c, "Steer", Vec2{0.0f});
    Toggle& tilt = toggle(c, "Tilt", Vec2{300.0f, 0.0f});
    // One toggle is on before any of them joins the group, so the group starts with a choice. The
    // journal is cleared afterwards to leave just what the taps report.
    buttons.setIsOn(true);
    for (Toggle* t : {&buttons, &steer, &tilt})
        t->setGroup(&group);
    journal.clear();

    tapAt(centerOf(steer));
    // The old choice goes off (and says so) before the new one reports on.
    EXPECT_EQ(journal, (std::vector<std::string>{"Buttons:off", "Steer:on"}));
    EXPECT_FALSE(buttons.graphic->enabled());
    tapAt(centerOf(steer));
    EXPECT_TRUE(steer.isOn()) << "tapping the chosen toggle keeps it chosen";
    // Exclusion holds for changes made from code as well as for taps.
    tilt.setIsOn(true);
    EXPECT_FALSE(steer.isOn());
    EXPECT_TRUE(group.anyTogglesOn());
    // With allowSwitchOff set, a tap on the chosen toggle does turn it off, and the group may be
    // left with none on.
    group.allowSwitchOff = true;
    tapAt(centerOf(tilt));
    EXPECT_FALSE(group.anyTogglesOn());
}

TEST_F(ControlsTest, ASliderClampsNotifiesOnChangesAndMovesItsFillAndHandle) {
    Canvas& c = canvas("Canvas");
    Slider& s =
        rect("Volume", c, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{600.0f, 60.0f}).sceneObject().addComponent<Slider>();
    s.sceneObject().addComponent<Image>();
    RectTransform& fill = rect("Fill", s, Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f});
    fill.stretch();
    RectTransform& handle = rect("Handle", s, Vec2{0.0f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{40.0f, 0.0f});
    handle.anchorMax.y = 1.0f;
    handle.sceneObject().addComponent<Image>();
    s.fillRect = &fill;
    s.handleRect = &handle;
    s.minValue = 0.0f;
    s.maxValue = 10.0f;
    std::vector<float> seen;
    s.onValueChanged.add([&](float v) { seen.push_back(v); });

    // The second 4 is no change and sends nothing, 25 is clamped to 10 before it is reported, and
    // the silent 1 changes the value alone. That leaves 4 and 10 in the list.
    s.setValue(4.0f);
    s.setValue(4.0f);
    s.setValue(25.0f);
    s.setValueWithoutNotify(1.0f);
    EXPECT_EQ(seen, (std::vector<float>{4.0f, 10.0f}));
    EXPECT_FLOAT_EQ(s.value(), 1.0f);

    // Dragging: the value follows the finger along the track, and the fill and handle follow the value.
    const UiRect track = s.getComponent<RectTransform>()->screenRect();
    seen.clear();
    touch(Vec2{track.x + track.width * 0.25f, track.center().y});
    EXPECT_NEAR(s.value(), 2.5f, 1e-4f);
    moveTo(Vec2{track.x + track.width * 0.75f, track.y - 300.0f}); // off the track vertically: still dragging
    EXPECT_NEAR(s.value(), 7.5f, 1e-4f);
    // Twice the track's width is clamped to the maximum of 10. Lifting at the screen corner must
    // not count as another drag, so the value stays and three notifications remain.
    moveTo(Vec2{track.x + track.width * 2.0f, track.center().y});
    lift(Vec2{0.0f});
    EXPECT_FLOAT_EQ(s.value(), 10.0f);
    EXPECT_EQ(seen.size(), 3u);
    s.setValue(5.0f);
    EXPECT_NEAR(fill.screenRect().width, track.width * 0.5f, 0.01f);
    EXPECT_NEAR(handle.screenRect().center().x, track.center().x, 0.01f);
}

TEST_F(ControlsTest, AVerticalSliderGrowsUpwards) {
    Canvas& c = canvas("Canvas");
    Slider& shifter = rect("Shifter", c, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{80.0f, 400.0f})
                          .sceneObject()
                          .addComponent<Slider>();
    shifter.sceneObject().addComponent<Image>();
    shifter.direction = UiDirection::BottomToTop;
    const UiRect r = shifter.getComponent<RectTransform>()->screenRect();
    // Screen y grows downwards, so a point a tenth below the top edge is nine tenths of the way
    // up: 0.9 for BottomToTop and 0.1 for TopToBottom.
    touch(Vec2{r.center().x, r.y + r.height * 0.1f}); // near the top of the screen rectangle
    lift(Vec2{r.center().x, r.y + r.height * 0.1f});
    EXPECT_NEAR(shifter.value(), 0.9f, 1e-4f);
    shifter.direction = UiDirection::TopToBottom;
    shifter.drag(Vec2{r.center().x, r.y + r.height * 0.1f});
    EXPECT_NEAR(shifter.value(), 0.1f, 1e-4f);
}

TEST_F(ControlsTest, AScrollbarHandleCoversItsSizeAtItsValueAndCentresOnTheFinger) {
    Canvas& c = canvas("Canvas");
    RectTransform& track = rect("Bar", c, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{1000.0f, 50.0f});
    track.sceneObject().addComponent<Image>();
    Scrollbar& bar = track.sceneObject().addComponent<Scrollbar>();
    RectTransform& handle = rect("Handle", track, Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f});
    handle.sceneObject().addComponent<Image>();
    handle.anchorMax.y = 1.0f;
    bar.handleRect = &handle;
    bar.setSize(0.2f);
    bar.setValue(0.5f);
    const UiRect t = track.screenRect();
    // A handle of size 0.2 leaves 0.8 of the track to travel. At value 0.5 its left edge is at 0.5
    // * 0.8 = 0.4.
    EXPECT_NEAR(handle.screenRect().x, t.x + t.width * 0.4f, 0.01f);
    EXPECT_NEAR(handle.screenRect().width, t.width * 0.2f, 0.01f);

    float reported = -1.0f;
    bar.onValueChanged.add([&](float v) { reported = v; });
    touch(Vec2{t.x + t.width * 0.05f, t.center().y}); // the handle cannot leave the track
    EXPECT_FLOAT_EQ(bar.value(), 0.0f);
    // Centred on 0.7, the handle has its left edge at 0.6, and 0.6 / 0.8 gives the value 0.75.
    moveTo(Vec2{t.x + t.width * 0.7f, t.center().y});
    lift(Vec2{t.x + t.width * 0.7f, t.center().y});
    EXPECT_NEAR(bar.value(), 0.75f, 1e-4f);
    EXPECT_NEAR(reported, 0.75f, 1e-4f);
    EXPECT_NEAR(handle.screenRect().center().x, t.x + t.width * 0.7f, 0.01f);
}

} // namespace
} // namespace hh::test
