// Pressing widgets: the pointer and the widget API reach the same press, release and click handling,
// and hit testing honours what the player can see and touch.
#include "ui_test_scene.h"

#include <functional>

namespace hh::test {
namespace {

// The journal keeps callbacks in the order they ran, so these tests fail on a click before its
// release as well as on a missing one.
class PointerTest : public UiTest {
protected:
    /// A hold button on a canvas, wired into the journal.
    HoldButton& holdButton(Canvas& c, const std::string& name = "Refuel") {
        RectTransform& rt = rect(name, c, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{200.0f, 100.0f});
        rt.sceneObject().addComponent<Image>();
        auto& b = rt.sceneObject().addComponent<HoldButton>();
        // The callbacks run after this call has returned, so they copy the name; the default
        // argument is a temporary that is gone once the caller's statement ends.
        b.onDown.add([this, name] { journal.push_back(name + ":down"); });
        b.onUp.add([this, name] { journal.push_back(name + ":up"); });
        b.onClick.add([this, name] { journal.push_back(name + ":click"); });
        return b;
    }
};

TEST_F(PointerTest, TouchDownPressesAndLiftingOverTheButtonReleasesThenClicks) {
    HoldButton& b = holdButton(canvas("Canvas"));
    const Vec2 at = centerOf(b);
    touch(at);
    EXPECT_EQ(journal, (std::vector<std::string>{"Refuel:down"}));
    EXPECT_TRUE(b.isPressed());
    // The pointer stays down until lift clears it, so a press that fired per frame instead of on
    // the change would add 30 entries here.
    runFrames(30); // held: nothing more
    EXPECT_EQ(journal.size(), 1u);
    lift(at);
    EXPECT_EQ(journal, (std::vector<std::string>{"Refuel:down", "Refuel:up", "Refuel:click"}));
    EXPECT_FALSE(b.isPressed());
}

TEST_F(PointerTest, LiftingElsewhereReleasesWithoutAClick) {
    HoldButton& b = holdButton(canvas("Canvas"));
    touch(centerOf(b));
    // The pointer leaves the centred button while still down. The release goes to the button that
    // took the press, but a click also needs the lift to land on it.
    moveTo(Vec2{5.0f, 5.0f});
    lift(Vec2{5.0f, 5.0f});
    EXPECT_EQ(journal, (std::vector<std::string>{"Refuel:down", "Refuel:up"}));
}

TEST_F(PointerTest, TheWidgetApiReachesTheSameHandling) {
    HoldButton& b = holdButton(canvas("Canvas"));
    // No frame runs between these calls, so the callbacks must fire inside them, one journal entry
    // for each of the first three.
    b.press();
    b.release();
    b.click();
    b.release(); // not pressed any more: nothing
    EXPECT_EQ(journal, (std::vector<std::string>{"Refuel:down", "Refuel:up", "Refuel:click"}));
    journal.clear();
    EXPECT_TRUE(ui.tap("Canvas/Refuel"));
    // The helper adds no Text, so this button has no label to match, and its path starts with the
    // canvas name.
    EXPECT_FALSE(ui.tap("Refuel")) << "a bare name is neither its path nor a label";
    EXPECT_EQ(journal, (std::vector<std::string>{"Refuel:down", "Refuel:up", "Refuel:click"}));
}

TEST_F(PointerTest, AButtonHiddenWhileHeldLetsGo) {
    HoldButton& b = holdButton(canvas("Canvas"));
    touch(centerOf(b));
    // The journal is checked before another frame runs, so the release has to come from the
    // deactivation itself.
    b.sceneObject().setActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"Refuel:down", "Refuel:up"}));
    // This is the middle of the 1280 x 720 screen, where the button was held, so a click cannot be
    // missing merely because the lift landed elsewhere.
    lift(Vec2{640.0f, 360.0f});
    b.sceneObject().setActive(true);
    EXPECT_EQ(journal.size(), 2u) << "no second release and no click";
}

struct BlockCase {
    // Doubles as the suffix of the generated test name, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    // When true, a tap must give all three journal entries and the hit test must return the
    // button; when false, no entries and null.
    bool pointerReaches;
    /// Scripted taps skip hit testing, so covers and raycast flags do not stop them.
    bool apiReaches;
    // Runs once the button exists and before the tap. It gets the fixture so that a case can add
    // further canvases and objects.
    std::function<void(PointerTest&, HoldButton&, Canvas&)> setup;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

// The parameter interface is mixed in here so that PointerTest itself stays usable with TEST_F.
class PointerBlocking : public PointerTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(PointerBlocking, PressesReachOnlyWhatThePlayerCanTouch) {
    Canvas& c = canvas("Canvas");
    HoldButton& b = holdButton(c);
    GetParam().setup(*this, b, c);
    const Vec2 at = centerOf(b);
    tapAt(at);
    if (GetParam().pointerReaches) {
        EXPECT_EQ(journal, (std::vector<std::string>{"Refuel:down", "Refuel:up", "Refuel:click"}));
        EXPECT_EQ(ui.hitTest(at), &b);
    } else {
        // The streamed text is evaluated only when the check fails, which means the journal has a
        // first entry to show.
        EXPECT_TRUE(journal.empty()) << journal.front();
        EXPECT_EQ(ui.hitTest(at), nullptr);
    }
    journal.clear();
    // A bare click adds one entry, not three, since it neither presses nor releases.
    b.click();
    EXPECT_EQ(journal.size(), GetParam().apiReaches ? 1u : 0u);
}

/// A full-screen image drawn after the button, as a later sibling or on another canvas.
Image& cover(PointerTest& t, Component& parent) {
    // New children go after existing ones, so a cover made under the button's own canvas is drawn
    // over it.
    RectTransform& rt = t.scene().createObject("Cover", &parent.sceneObject()).addComponent<RectTransform>();
    rt.stretch();
    return rt.sceneObject().addComponent<Image>();
}

// The cases fall into three kinds: states of the button or its canvas that stop both routes,
// covers that stop the pointer alone, and setups that stop neither. The button's canvas has sort
// order 0, so 10 lies above it and -10 below.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerBlocking,
    ::testing::Values(
        BlockCase{"Plain", true, true, [](PointerTest&, HoldButton&, Canvas&) {}},
        BlockCase{"NotInteractable", false, false,
                  [](PointerTest&, HoldButton& b, Canvas&) { b.interactable = false; }},
        BlockCase{"ObjectInactive", false, false,
                  [](PointerTest&, HoldButton& b, Canvas&) { b.sceneObject().setActive(false); }},
        BlockCase{"ButtonDisabled", false, false, [](PointerTest&, HoldButton& b, Canvas&) { b.setEnabled(false); }},
        BlockCase{"CanvasDisabled", false, false, [](PointerTest&, HoldButton&, Canvas& c) { c.setEnabled(false); }},
        BlockCase{"GroupNotInteractable", false, false,
                  [](PointerTest&, HoldButton&, Canvas& c) {
                      // The group sits on the canvas object, so its flag has to reach down to the
                      // button.
                      c.sceneObject().addComponent<CanvasGroup>().interactable = false;
                  }},
        BlockCase{"CoveredByLaterSibling", false, true, [](PointerTest& t, HoldButton&, Canvas& c) { cover(t, c); }},
        BlockCase{"CoveredByHigherCanvas", false, true,
                  [](PointerTest& t, HoldButton&, Canvas&) { cover(t, t.canvas("Dialogue", 10)); }},
        BlockCase{"LowerCanvasDoesNotCover", true, true,
                  [](PointerTest& t, HoldButton&, Canvas&) { cover(t, t.canvas("Background", -10)); }},
        BlockCase{"CoverIsNoRaycastTarget", true, true,
                  [](PointerTest& t, HoldButton&, Canvas& c) { cover(t, c).raycastTarget = false; }},
        BlockCase{"CoverIsInactive", true, true,
                  [](PointerTest& t, HoldButton&, Canvas& c) { cover(t, c).sceneObject().setActive(false); }},
        BlockCase{"CoverLetsRaycastsThrough", true, true,
                  [](PointerTest& t, HoldButton&, Canvas& c) {
                      cover(t, c).sceneObject().addComponent<CanvasGroup>().blocksRaycasts = false;
                  }},
        BlockCase{
            "CoverOnDisabledCanvas", true, true,
            [](PointerTest& t, HoldButton&,
               Canvas&) { cover(t, t.canvas("Dialogue", 10)).getComponentInParent<Canvas>()->setEnabled(false); }}),
    [](const ::testing::TestParamInfo<BlockCase>& i) { return std::string(i.param.name); });

TEST_F(PointerTest, APressOnALabelReachesItsButtonAndCoveredButtonsStayUntouched) {
    Canvas& c = canvas("Canvas");
    Button& play = button("Play", c, Vec2{0.0f}, "Play");
    int clicks = 0;
    play.onClick.add([&] { ++clicks; });
    // The label is a child object with a Text and no control, so the press has to climb to the
    // parent to find the button.
    tapAt(centerOf(*play.sceneObject().findChild("PlayLabel")->getComponent<Text>()));
    EXPECT_EQ(clicks, 1);
    // An image with no control of its own swallows the press for whatever lies beneath.
    Image& panel =
        rect("Panel", c, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{400.0f}).sceneObject().addComponent<Image>();
    // The 400 x 400 panel was created after the 200 x 100 button and covers it whole, so the count
    // stays at 1.
    tapAt(centerOf(play));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui.hitTest(centerOf(play)), nullptr);
    panel.raycastTarget = false;
    tapAt(centerOf(play));
    EXPECT_EQ(clicks, 2);
}

} // namespace
} // namespace hh::test
