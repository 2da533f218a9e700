// The frame's walks over components: order across types, and components disabled, enabled, destroyed
// or added while a walk runs.
#include "fixtures/engine_fixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace hh::test {
namespace {

using Journal = std::vector<std::string>;

/// Notes each of its frames and physics steps; runs an action in its update when it has one.
class Walker : public Component {
public:
    Walker(Journal& j, std::string id) : m_j(j), m_id(std::move(id)) {}
    void update() override {
        m_j.push_back(m_id);
        if (action) action();
    }
    void lateUpdate() override { m_j.push_back(m_id + ":late"); }
    std::function<void()> action;

private:
    Journal& m_j;
    std::string m_id;
};

/// Another type with the same hooks, so the walk has runs of different types to go through.
class OtherWalker : public Walker {
public:
    using Walker::Walker;
};

/// Steps only, and notes them.
class Stepper : public Component {
public:
    Stepper(Journal& j, std::string id) : m_j(j), m_id(std::move(id)) {}
    void fixedUpdate() override { m_j.push_back(m_id + ":step"); }

private:
    Journal& m_j;
    std::string m_id;
};

class UpdateWalkTest : public EngineTest {
protected:
    /// Objects a..e: a, b, d of one type, c and e of another, so that the walk has runs of both.
    std::vector<Walker*> makeWalkers() {
        std::vector<Walker*> w;
        loadScene(0, [&](Scene& s) {
            for (const char* id : {"a", "b", "c", "d", "e"}) {
                SceneObject& o = s.createObject(id);
                const bool other = id[0] == 'c' || id[0] == 'e';
                w.push_back(other ? &o.addComponent<OtherWalker>(journal, id) : &o.addComponent<Walker>(journal, id));
            }
        });
        runFrames(1);
        journal.clear();
        return w;
    }
    /// Only the frame's updates, not its late updates.
    Journal updates() const {
        Journal out;
        for (const auto& e : journal) {
            if (e.find(':') == std::string::npos) out.push_back(e);
        }
        return out;
    }
};

TEST_F(UpdateWalkTest, EveryHookRunsInCreationOrderAcrossTypes) {
    makeWalkers();
    loadScene(1, [&](Scene& s) {
        s.createObject("p").addComponent<Stepper>(journal, "p");
        s.createObject("q").addComponent<Walker>(journal, "q");
        s.createObject("r").addComponent<Stepper>(journal, "r");
    });
    journal.clear();
    runFrames(2);
    // A physics step in each frame, as the first one had a step's worth of time left from before.
    EXPECT_EQ(journal, (Journal{"p:step", "r:step", "q", "q:late", "p:step", "r:step", "q", "q:late"}));
}

struct ToggleCase {
    const char* name;
    int toggler;     // whose update disables and enables the victim again
    int victim;
    bool wholeObject; // setActive on the object instead of setEnabled on the component
};

TEST_F(UpdateWalkTest, AComponentDisabledAndEnabledAgainInAFrameKeepsThatFramesUpdate) {
    const std::vector<ToggleCase> cases = {
        {"later component, by its enabled flag", 0, 3, false},
        {"later component, by its object", 0, 3, true},
        {"later component of another type", 1, 4, false},
        {"earlier component, already updated", 3, 1, false},
        {"earlier component, by its object", 4, 0, true},
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.name);
        restartEngine();
        std::vector<Walker*> w = makeWalkers();
        Walker* victim = w[static_cast<size_t>(c.victim)];
        w[static_cast<size_t>(c.toggler)]->action = [victim, c] {
            if (c.wholeObject) {
                victim->sceneObject().setActive(false);
                victim->sceneObject().setActive(true);
            } else {
                victim->setEnabled(false);
                victim->setEnabled(true);
            }
        };
        runFrames(3);
        EXPECT_EQ(updates(), (Journal{"a", "b", "c", "d", "e", "a", "b", "c", "d", "e", "a", "b", "c", "d", "e"}))
            << "once a frame each, in the same order";
    }
}

TEST_F(UpdateWalkTest, AComponentDisabledForTheRestOfTheFrameMissesItsTurnOnly) {
    std::vector<Walker*> w = makeWalkers();
    Walker* b = w[1];
    Walker* d = w[3];
    w[2]->action = [d] { d->setEnabled(false); };
    w[4]->action = [d] { d->setEnabled(true); }; // after d's turn: d waits for the next frame
    w[0]->action = [b] { b->setEnabled(false); };
    runFrames(1);
    EXPECT_EQ(updates(), (Journal{"a", "c", "e"}));
    journal.clear();
    for (Walker* each : w) each->action = nullptr;
    b->setEnabled(true);
    runFrames(1);
    Journal next = updates();
    std::sort(next.begin(), next.end());
    EXPECT_EQ(next, (Journal{"a", "b", "c", "d", "e"}));
}

TEST_F(UpdateWalkTest, ObjectsDestroyedOrAddedDuringTheWalk) {
    std::vector<Walker*> w = makeWalkers();
    Scene& s = *engine->scenes().activeScene();
    bool done = false;
    w[1]->action = [&] {
        if (done) return;
        done = true;
        engine->destroyImmediate(*s.find("d"));
        s.createObject("f").addComponent<Walker>(journal, "f");
        s.createObject("g").addComponent<OtherWalker>(journal, "g");
    };
    runFrames(1);
    EXPECT_EQ(updates(), (Journal{"a", "b", "c", "e"})) << "a destroyed one is not called, new ones wait";
    journal.clear();
    runFrames(1);
    EXPECT_EQ(updates(), (Journal{"a", "b", "c", "e", "f", "g"}));
}

} // namespace
} // namespace hh::test
