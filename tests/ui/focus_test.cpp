// The keyboard and pad focus: where it lands first, how arrows and the d-pad move it, Enter and A
// pressing the focused control, and what it never lands on; and fingers each holding their own control.
#include "platform/ui/focus_pager.h"
#include "ui_test_scene.h"

namespace hh::test {
namespace {

// Feeds key presses, pad buttons and touches into the engine's input and checks which control the
// UI then reports as focused, pressed or held. Input takes effect as frames run, so a test sets
// it, steps the engine and only then looks at the result. Buttons made by the fixture log their
// name when clicked, which tells a real press from a mere move of the focus.
class FocusTest : public UiTest {
protected:
    // Holds the key for one frame and leaves it up for another, so that the same key twice in a
    // row counts as two presses.
    void key(const std::string& name) {
        engine->input().setKey(name, true);
        runFrames(1);
        engine->input().setKey(name, false);
        runFrames(1);
    }
    Button& counted(const std::string& name, Canvas& c, Vec2 pos) {
        Button& b = button(name, c, pos, name);
        b.onClick.add([this, name] { journal.push_back(name); });
        return b;
    }
    std::vector<std::string> journal;
};

// Three buttons in an L:  Play (left)  Settings (right)
//                          Quit  (below Play)
TEST_F(FocusTest, ArrowsAndThePadMoveTheFocusAndEnterOrAPressesIt) {
    Canvas& c = canvas("Menu");
    Button& play = counted("Play", c, {-300, 200});
    Button& settings = counted("Settings", c, {300, 200});
    Button& quit = counted("Quit", c, {-300, -200});
    settings.defaultFocus = true;
    runFrames(1);
    EXPECT_EQ(ui.focused(), nullptr) << "no focus until the keyboard is used";
    key("Down");
    EXPECT_EQ(ui.focused(), &settings) << "the first key shows the screen's default";
    struct Step {
        const char* key;
        Button* focused;
    };
    // The second Down finds nothing below Quit and stays. Tab ignores the layout and goes in the
    // order of creation, Play, Settings, Quit, then wraps: from Settings to Quit, and on to Play.
    const Step steps[] = {{"Left", &play}, {"Down", &quit}, {"Down", &quit}, {"PadDpup", &play}, {"PadStickRight", &settings},
                          {"Tab", &quit}, {"Tab", &play}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        key(s.key);
        EXPECT_EQ(ui.focused(), s.focused);
    }
    // Play holds the focus after the last step, so Return and the pad's A each add one "Play" to
    // the journal.
    key("Return");
    key("PadA");
    EXPECT_EQ(journal, (std::vector<std::string>{"Play", "Play"}));
    bool marked = false;
    for (const UiWidgetInfo& w : ui.widgets()) marked = marked || (w.focused && w.widget == &play);
    EXPECT_TRUE(marked) << "the renderer is told which control to frame";
    tapAt(centerOf(quit));
    EXPECT_EQ(ui.focused(), nullptr) << "a tap puts the keyboard focus away";
}

TEST_F(FocusTest, TheFocusSkipsCoveredLockedAndDrivingControlsAndFollowsAScreenChange) {
    Canvas& hud = canvas("HUD");
    // Takes the whole HUD canvas out of keyboard navigation, so Gas cannot get the focus although
    // it can be pressed.
    hud.keyboardNavigation = false;
    counted("Gas", hud, {600, -300});
    Canvas& c = canvas("Menu", 1);
    Button& open = counted("Open", c, {0, 0});
    Button& locked = counted("Locked", c, {0, 200});
    locked.interactable = false;
    counted("Under", c, {0, -200});
    // The cover is made after Under, at the same place and larger, so that button lies hidden
    // beneath it.
    RectTransform& cover = rect("Cover", c, Vec2{0.5f}, Vec2{0.5f}, {0, -200}, {400, 200});
    cover.sceneObject().addComponent<Image>();
    runFrames(1);
    key("Down");
    EXPECT_EQ(ui.focused(), &open);
    // Up points at the locked button and Down at the covered one; neither may take the focus, nor
    // may it vanish.
    for (const char* k : {"Up", "Down", "Right", "Left"}) {
        key(k);
        EXPECT_EQ(ui.focused(), &open) << k << ": nothing else can take it";
    }
    // The screen goes away; the one that shows takes the focus at its default.
    Canvas& next = canvas("Next", 2);
    Button& go = counted("Go", next, {0, 0});
    go.defaultFocus = true;
    // No key is pressed from here on: hiding the screen must move the focus by itself within one
    // frame.
    c.sceneObject().setActive(false);
    runFrames(1);
    EXPECT_EQ(ui.focused(), &go);
}

TEST_F(FocusTest, TheShoulderButtonsPageThroughTheOpenModesOnly) {
    Canvas& c = canvas("Modes");
    Button& easy = counted("Easy", c, {-400, 0});
    Button& career = counted("Career", c, {0, 0});
    Button& locked = counted("Locked", c, {400, 0});
    locked.interactable = false;
    auto& pager = c.sceneObject().addComponent<FocusPager>();
    pager.pages = {&easy, &career, &locked};
    runFrames(1);
    // With no focus yet, the first press lands on the first page. From Career the next one skips
    // Locked and wraps to Easy, and going left from Easy wraps past Locked to Career.
    const std::pair<const char*, Button*> steps[] = {
        {"PadRightshoulder", &easy}, {"PadRightshoulder", &career}, {"PadRightshoulder", &easy}, {"PadLeftshoulder", &career}};
    for (const auto& [k, expected] : steps) {
        SCOPED_TRACE(k);
        key(k);
        EXPECT_EQ(ui.focused(), expected);
    }
}

TEST_F(FocusTest, TwoFingersHoldTwoControlsAndEachLetsGoOnItsOwn) {
    Canvas& c = canvas("HUD");
    RectTransform& a = rect("Gas", c, Vec2{0.5f}, Vec2{0.5f}, {400, 0}, {200, 200});
    a.sceneObject().addComponent<Image>();
    auto& gas = a.sceneObject().addComponent<HoldButton>();
    RectTransform& b = rect("Left", c, Vec2{0.5f}, Vec2{0.5f}, {-400, 0}, {200, 200});
    b.sceneObject().addComponent<Image>();
    auto& left = b.sceneObject().addComponent<HoldButton>();
    // The numbers identify the fingers. A frame runs after each change, so the second touch
    // arrives while the first is already holding its button.
    engine->input().setTouch(10, centerOf(gas));
    runFrames(1);
    engine->input().setTouch(11, centerOf(left));
    runFrames(1);
    EXPECT_TRUE(gas.isPressed());
    EXPECT_TRUE(left.isPressed()) << "a second finger takes its own control";
    // Lifting one finger must release its own button and leave the other held.
    engine->input().liftTouch(10);
    runFrames(1);
    EXPECT_FALSE(gas.isPressed());
    EXPECT_TRUE(left.isPressed());
    engine->input().liftTouch(11);
    runFrames(1);
    EXPECT_FALSE(left.isPressed());
}

} // namespace
} // namespace hh::test
