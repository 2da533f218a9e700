// The list of widgets a renderer draws and scripted play reads: draw order, visibility, fading,
// labels and finding controls by path or label.
#include "ui_test_scene.h"

namespace hh::test {
namespace {

class WidgetListTest : public UiTest {};

// Turns each entry into one line, such as "Hud/Horn Button 'Horn' shown", so that one comparison
// covers order, kind, label and flags, and a mismatch is readable. A flag that is false leaves no
// word behind.
std::vector<std::string> describe(const std::vector<UiWidgetInfo>& all) {
    std::vector<std::string> out;
    for (const UiWidgetInfo& w : all) {
        out.push_back(w.path() + " " + uiWidgetKindName(w.kind) + " '" + w.label() + "'" + (w.shown ? " shown" : "") +
                      (w.pressable ? " pressable" : ""));
    }
    return out;
}

TEST_F(WidgetListTest, CanvasesDrawBySortOrderAndWidgetsInHierarchyOrder) {
    // The pause canvas is created first but has the higher sort order, so creation order alone
    // would give the wrong list.
    Canvas& pause = canvas("PauseCanvas", 5);
    Canvas& hud = canvas("Hud", 0);
    Button& resume = button("Resume", pause, Vec2{0.0f}, "Resume");
    Image& gauge =
        rect("Gauge", hud, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{50.0f}).sceneObject().addComponent<Image>();
    Button& horn = button("Horn", hud, Vec2{0.0f}, "Horn");
    // Takes away "pressable" but not "shown": the horn is still drawn.
    horn.interactable = false;
    // Created after the horn but as a child of the gauge, so it must be listed before the horn: a
    // parent, then its children, then the next sibling.
    Text& speed =
        rect("Speed", gauge, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{50.0f}).sceneObject().addComponent<Text>();
    speed.text = "42";
    speed.fontSize = 30;
    (void)resume;

    // A button object gives two entries, its Image and then its Button, and its label's Text
    // follows as a third. The Button entry takes its label from that child, while the Image entry
    // has none.
    EXPECT_EQ(describe(ui.widgets()), (std::vector<std::string>{
                                          "Hud/Gauge Image '' shown",
                                          "Hud/Gauge/Speed Text '42' shown",
                                          "Hud/Horn Image '' shown",
                                          "Hud/Horn Button 'Horn' shown",
                                          "Hud/Horn/HornLabel Text 'Horn' shown",
                                          "PauseCanvas/Resume Image '' shown",
                                          "PauseCanvas/Resume Button 'Resume' shown pressable",
                                          "PauseCanvas/Resume/ResumeLabel Text 'Resume' shown",
                                      }));
    // Font sizes are canvas units: on the 1280 x 720 headless screen a 30-unit label is 20 pixels high.
    EXPECT_NEAR(ui.widgets()[1].pixelsPerUnit * static_cast<float>(speed.fontSize), 20.0f, 1e-4f);
}

TEST_F(WidgetListTest, HiddenAndFadedWidgetsAreListedButNotShown) {
    Canvas& menu = canvas("Menu");
    Canvas& notice = canvas("NoInternetCanvas");
    Button& play = button("Play", menu);
    Button& settings = button("Settings", menu);
    Image& message =
        rect("Message", notice, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{10.0f}).sceneObject().addComponent<Image>();
    // The panel carries no widget of its own; it is there to hold the group whose settings the
    // gear button inherits.
    SceneObject& gears = rect("ManualGears", menu, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{10.0f}).sceneObject();
    Button& gearUp = button("GearUp", *gears.getComponent<RectTransform>());
    auto& fade = gears.addComponent<CanvasGroup>();

    settings.sceneObject().setActive(false);
    notice.setEnabled(false);
    fade.alpha = 0.5f;
    // Reads the list afresh on each call, so it sees changes made since the last one, and returns
    // a copy that does not depend on the list staying alive.
    auto byWidget = [&](const UiWidget& w) {
        for (const UiWidgetInfo& i : ui.widgets())
            if (i.widget == &w) return i;
        // Records the failure and carries on, so an unlisted widget fails the test even if the
        // empty info below would satisfy the caller's check.
        ADD_FAILURE() << "not listed";
        return UiWidgetInfo{};
    };
    EXPECT_TRUE(byWidget(play).shown);
    EXPECT_FALSE(byWidget(settings).shown);
    EXPECT_FALSE(byWidget(settings).pressable);
    EXPECT_FALSE(byWidget(message).shown);
    // Half faded still counts as shown; further down, an alpha of zero does not.
    EXPECT_TRUE(byWidget(gearUp).shown);
    EXPECT_FLOAT_EQ(byWidget(gearUp).alpha, 0.5f);

    // The gear panel while automatic gears are on: invisible and ignoring touches.
    fade.alpha = 0.0f;
    fade.interactable = false;
    EXPECT_FALSE(byWidget(gearUp).shown);
    EXPECT_FALSE(byWidget(gearUp).pressable);
    notice.setEnabled(true);
    EXPECT_TRUE(byWidget(message).shown);
}

TEST_F(WidgetListTest, ControlsAreFoundByPathOrLabelPreferringTheOneThePlayerCanPress) {
    Canvas& c = canvas("Canvas");
    SceneObject& levelPanel = rect("LevelPanel", c, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{10.0f}).sceneObject();
    SceneObject& carPanel = rect("CarPanel", c, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.0f}, Vec2{10.0f}).sceneObject();
    Button& levelPlay = button("PlayButton", *levelPanel.getComponent<RectTransform>(), Vec2{0.0f}, "PLAY");
    Button& carPlay = button("PlayButton", *carPanel.getComponent<RectTransform>(), Vec2{0.0f}, "PLAY");
    // The level panel comes first in the hierarchy, so finding the car button by the shared label
    // shows that being pressable outweighs order.
    levelPanel.setActive(false);
    int carClicks = 0;
    carPlay.onClick.add([&] { ++carClicks; });

    EXPECT_EQ(ui.findButton("PLAY"), &carPlay);
    // A full path names one button exactly, so it is found even while hidden; tapping it below is
    // still refused.
    EXPECT_EQ(ui.findButton("Canvas/LevelPanel/PlayButton"), &levelPlay);
    EXPECT_EQ(ui.findButton("Nothing"), nullptr);
    EXPECT_TRUE(ui.tap("PLAY"));
    EXPECT_EQ(carClicks, 1);
    EXPECT_FALSE(ui.tap("Canvas/LevelPanel/PlayButton")) << "hidden";
    // With the panels swapped the same label must lead to the other button, so an earlier answer
    // may not be kept.
    carPanel.setActive(false);
    levelPanel.setActive(true);
    EXPECT_EQ(ui.findButton("PLAY"), &levelPlay);
}

TEST_F(WidgetListTest, WidgetsOfEveryLoadedSceneAreListedAndDestroyedOnesDisappear) {
    Canvas& gameplay = canvas("GameplayCanvas");
    button("Pause", gameplay);
    // The canvas helper builds in the fixture's own scene, so this scene makes its objects itself.
    engine->scenes().registerScene(2, "environment", [](Scene& s) {
        auto& c = s.createObject("EnvCanvas").addComponent<Canvas>();
        auto& rt = s.createObject("Sign", &c.sceneObject()).addComponent<RectTransform>();
        rt.sceneObject().addComponent<Image>();
    });
    engine->scenes().loadScene(2, LoadMode::Additive);
    // Three entries: the Image and Button of Pause, which has no label and so no Text, and the
    // Image of Sign. Canvases are not counted.
    EXPECT_EQ(ui.widgets().size(), 3u);
    engine->destroy(gameplay.sceneObject());
    runFrames(1);
    // Has to stop the test on a mismatch, because the next line indexes the first element.
    ASSERT_EQ(ui.widgets().size(), 1u);
    EXPECT_EQ(ui.widgets()[0].path(), "EnvCanvas/Sign");
}

} // namespace
} // namespace hh::test
