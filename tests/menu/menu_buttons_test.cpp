// Every button of every menu screen leads somewhere: a walk from the first screen presses each button
// it finds on each screen it reaches, each from a fresh start of the game, and checks that the press
// changed the screen, opened a panel or a link, or started a scene.
#include "fixtures/menu_fixture.h"
#include "platform/device/device.h"
#include "platform/ui/toggle.h"

#include <deque>
#include <map>
#include <set>

namespace hh::test {
namespace {

class MenuButtonsTest : public MenuTest {
protected:
    using Path = std::vector<std::string>;

    /// What the player sees: every shown widget with its text.
    std::set<std::pair<std::string, std::string>> seen() {
        std::set<std::pair<std::string, std::string>> out;
        for (const UiWidgetInfo& w : ui().widgets())
            if (w.shown) out.insert({w.path(), w.label()});
        return out;
    }
    /// The buttons a finger can press on the screen now (shown, pressable, not covered).
    std::set<std::string> buttons() {
        std::set<std::string> out;
        for (const UiWidgetInfo& w : ui().widgets())
            if (w.shown && w.pressable && ui().hitTest(w.rect.center()) == w.widget) out.insert(w.path());
        return out;
    }
    /// The option a toggle of a group stands for is the chosen one already.
    bool chosenAlready(const std::string& path) {
        const SceneObject* o = engine->scenes().activeScene()->find(path);
        const Toggle* t = o ? o->getComponent<Toggle>() : nullptr;
        return t && t->isOn();
    }
    /// A fresh start of the game on a new save, then the presses that lead to a screen.
    void replay(const Path& path) {
        relaunch(false);
        // Links go to a browser that is not there: the log says what it was given, nothing starts.
        engine->system<Device>().setBrowserCommand((data.path() / "no-browser").string());
        openMenu();
        for (const std::string& p : path) {
            tap(p);
            runFrames(2);
        }
    }
};

TEST_F(MenuButtonsTest, NoButtonOfAnyMenuScreenIsADeadEnd) {
    std::deque<Path> screens{{}};
    std::set<std::set<std::string>> visited;
    std::map<int, std::string> scenesStarted;
    int pressed = 0;
    while (!screens.empty()) {
        const Path path = screens.front();
        screens.pop_front();
        replay(path);
        const std::set<std::string> here = buttons();
        if (!visited.insert(here).second) continue;
        for (const std::string& button : here) {
            replay(path);
            const auto before = seen();
            const size_t loads = engine->scenes().loadHistory().size();
            log.clear();
            ASSERT_TRUE(ui().tap(button)) << button;
            ++pressed;
            std::string outcome;
            if (engine->scenes().loadPending()) {
                runFrames(1);
                const int index = engine->scenes().loadHistory().back();
                outcome = "scene " + std::to_string(index);
                EXPECT_GT(engine->scenes().loadHistory().size(), loads);
                EXPECT_FALSE(engine->scenes().activeScene()->objects().empty()) << button << " starts an empty scene " << index;
                scenesStarted[index] = button;
            } else {
                // Some answers take a moment (a rewarded video that cannot be had says so within a second).
                for (int i = 0; i < 4 && outcome.empty(); ++i) {
                    runFrames(i == 0 ? 2 : 30);
                    if (log.contains("for 'http")) outcome = "link";
                    else if (seen() != before) outcome = "screen";
                }
            }
            // The same choice again (the button that opened this screen, the option already chosen)
            // may leave everything as it is.
            const bool sameChoice = (!path.empty() && path.back() == button) || chosenAlready(button);
            EXPECT_TRUE(!outcome.empty() || sameChoice) << "pressing " << button << " after [" << ::testing::PrintToString(path)
                                          << "] changes nothing";
            if (outcome == "screen" && engine->scenes().activeScene()->buildIndex() == 0) {
                Path next = path;
                next.push_back(button);
                screens.push_back(next);
            }
        }
    }
    EXPECT_GT(pressed, 20);
    // The menu starts the gameplay and each of the extra modes.
    for (const int index : {1, 6, 7, 8}) EXPECT_TRUE(scenesStarted.count(index)) << "no button starts scene " << index;
}

} // namespace
} // namespace hh::test
