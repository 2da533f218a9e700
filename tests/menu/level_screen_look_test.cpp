// What the level screen looks like, as the interface painter draws it: padlocks that leave the names
// of locked modes and levels readable, and a level panel that hides the mode screen under it.
#include "fixtures/menu_fixture.h"
#include "fixtures/ui_paint_frame.h"
#include "menu/level_button.h"
#include "platform/render/ui_painter.h"
#include "platform/ui/rect_transform.h"

#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace hh::test {
namespace {

class LevelScreenLookTest : public MenuTest {
protected:
    LevelScreenLookTest() : painter(engine->addSystem<UiPainter>(*engine)) {}

    DrawnFrame paint() { return frame.draw([&](ImDrawList& list) { painter.paint(list); }); }

    /// Where `o` draws: around the triangles of a frame that are gone when it is hidden.
    std::optional<DrawnBounds> drawnBy(SceneObject& o) {
        const DrawnFrame with = paint();
        o.setActive(false);
        const DrawnFrame without = paint();
        o.setActive(true);
        using Key = std::array<long, 10>;
        const auto key = [](const DrawnTriangle& t) {
            Key k{};
            for (size_t i = 0; i < 3; ++i) {
                k[2 * i] = std::lround(t[i].pos.x * 8.0f);
                k[2 * i + 1] = std::lround(t[i].pos.y * 8.0f);
            }
            for (size_t i = 0; i < 4; ++i) k[6 + i] = std::lround(t[0].color[static_cast<int>(i)] * 255.0f);
            return k;
        };
        std::map<Key, int> remaining;
        for (const DrawnTriangle& t : without.triangles) ++remaining[key(t)];
        std::optional<DrawnBounds> out;
        for (const DrawnTriangle& t : with.triangles) {
            auto it = remaining.find(key(t));
            if (it != remaining.end() && it->second > 0) {
                --it->second;
                continue;
            }
            for (const DrawnVertex& v : t) {
                if (!out) out = DrawnBounds{v.pos, v.pos};
                out->min = glm::min(out->min, v.pos);
                out->max = glm::max(out->max, v.pos);
            }
        }
        return out;
    }

    static bool overlap(const DrawnBounds& a, const DrawnBounds& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }

    /// The colour seen at a point: every flat-coloured triangle over it blended in drawing order.
    static Vec3 seenAt(const DrawnFrame& f, Vec2 p) {
        const auto side = [](Vec2 a, Vec2 b, Vec2 q) { return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x); };
        Vec3 c{0.0f};
        for (const DrawnTriangle& t : f.triangles) {
            const float d0 = side(t[0].pos, t[1].pos, p), d1 = side(t[1].pos, t[2].pos, p), d2 = side(t[2].pos, t[0].pos, p);
            const bool inside = (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
            if (!inside || t[0].color != t[1].color || t[0].color != t[2].color) continue;
            const float a = t[0].color.w;
            c = c * (1.0f - a) + Vec3(t[0].color) * a;
        }
        return c;
    }

    void expectPadlockClearOf(SceneObject& button, const std::vector<std::string>& labels) {
        Transform* found = button.transform().find("Lock/Padlock");
        ASSERT_NE(found, nullptr) << button.name;
        SceneObject* padlock = &found->sceneObject();
        ASSERT_TRUE(padlock->activeInHierarchy()) << button.name << " is locked";
        const auto lock = drawnBy(*padlock);
        ASSERT_TRUE(lock) << button.name;
        for (const std::string& label : labels) {
            Transform* t = button.transform().find(label);
            ASSERT_NE(t, nullptr) << button.name << "/" << label;
            const auto text = drawnBy(t->sceneObject());
            ASSERT_TRUE(text) << button.name << "/" << label;
            EXPECT_FALSE(overlap(*lock, *text)) << "the padlock covers " << button.name << "/" << label;
        }
    }

    UiPainter& painter;
    SoftwareUiFrame frame;
};

TEST_F(LevelScreenLookTest, PadlocksLeaveTheNamesOfLockedModesAndLevelsReadable) {
    openMenu();
    openLevelScreen();
    // A fresh save: every mode but the first is locked, and every easy-parking level but the first.
    for (size_t m = 1; m < modes().ModesButtons.size(); ++m) {
        SCOPED_TRACE(m);
        expectPadlockClearOf(modes().ModesButtons[m].ModeButton->sceneObject(), {"Label"});
    }
    tap("LevelScreen/EasyParkingButton");
    for (int level = 1; level < 6; ++level) {
        SCOPED_TRACE(level);
        expectPadlockClearOf(modes().levelButtons[static_cast<size_t>(level)]->sceneObject(), {"Number", "Name"});
    }
}

TEST_F(LevelScreenLookTest, TheLevelPanelHidesTheModeScreenUnderIt) {
    openMenu();
    openLevelScreen();
    tap("LevelScreen/EasyParkingButton");
    SceneObject& screen = *menu().levelScreenCanvas;
    // A mode card under an empty part of the panel, and the mode screen's Back button beside it.
    const Vec2 points[] = {ui().findButton("LevelScreen/MultiplayerButton")->getComponent<RectTransform>()->screenRect().center(),
                           ui().findButton("LevelScreen/BackButton")->getComponent<RectTransform>()->screenRect().center()};
    EXPECT_FALSE(reachable("LevelScreen/BackButton")) << "the mode screen cannot be pressed through the panel";
    const DrawnFrame withModes = paint();
    for (Transform* child : screen.transform().children())
        if (child->sceneObject().name != "LevelPanel") child->sceneObject().setActive(false);
    const DrawnFrame panelAlone = paint();
    for (const Vec2& p : points) {
        const Vec3 a = seenAt(withModes, p), b = seenAt(panelAlone, p);
        EXPECT_LT(glm::length(a - b), 1.0f / 255.0f) << "at " << p.x << "," << p.y << " the mode screen shows through";
    }
}

} // namespace
} // namespace hh::test
