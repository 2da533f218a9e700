// Lifecycle order, activation down the hierarchy, destruction and handles.
#include "fixtures/engine_fixture.h"

#include <string>
#include <vector>

namespace hh::test {
namespace {

using Journal = std::vector<std::string>;

// Writes hook calls into one shared journal, which the tests compare with the exact order they
// expect. A test builds a scene, runs frames or changes the active or enabled state, and reads the
// journal between steps, often clearing it so that only the next step's hooks remain. Further
// tests cover handles, finders and transforms, where positions and version counters are checked in
// place of a journal. Creation hooks run once the scene is built, whereas starts and updates need
// a frame to run.
class Recorder : public Component {
public:
    Recorder(Journal& j, std::string id) : m_j(j), m_id(std::move(id)) {}
    void awake() override { note("created"); }
    void onEnable() override { note("enabled"); }
    void start() override { note("started"); }
    void update() override {
        // Only the first update is noted, so the journal has the same length however many frames a
        // test runs.
        if (!m_framed) note("frame");
        m_framed = true;
    }
    void fixedUpdate() override {
        // Noted once, like the first frame. Comparing the two entries shows whether a physics step
        // came before or after the first update.
        if (!m_stepped) note("step");
        m_stepped = true;
    }
    void onDisable() override { note("disabled"); }
    void onDestroy() override { note("destroyed"); }

private:
    void note(const std::string& what) { m_j.push_back(m_id + ":" + what); }
    // A reference to the test's journal, so entries from several recorders fall into one order. It
    // must outlive the component, as onDestroy still writes to it.
    Journal& m_j;
    std::string m_id;
    bool m_framed = false;
    bool m_stepped = false;
};

/// Only listens to created/started, so the test can see who started before whom.
class StartProbe : public Component {
public:
    explicit StartProbe(Journal& j) : m_j(j) {}
    void start() override { m_j.push_back("probe:started"); }

private:
    Journal& m_j;
};

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, HooksRunInOrderAndStartWaitsForTheWholeScene) {
    Journal& j = journal;
    loadScene(0, [&](Scene& s) {
        auto& a = s.createObject("A");
        a.addComponent<Recorder>(j, "a");
        auto& b = s.createObject("B", &a);
        b.addComponent<Recorder>(j, "b");
    });
    // Creation hooks ran when the scene was built; starts wait for the first frame.
    EXPECT_EQ(j, (Journal{"a:created", "a:enabled", "b:created", "b:enabled"}));
    // The second frame brings the time to about 0.033 s and so holds the first physics step. By
    // then the first updates are already noted, which puts the steps last in the journal.
    runFrames(3);
    // The first frame (1/60 s) is shorter than a physics step (0.02 s), so it has no step.
    EXPECT_EQ(j, (Journal{"a:created", "a:enabled", "b:created", "b:enabled", "a:started", "b:started",
                          "a:frame", "b:frame", "a:step", "b:step"}));
    j.clear();
    SceneObject* a = engine->scenes().activeScene()->find("A");
    engine->destroy(*a);
    EXPECT_TRUE(j.empty()) << "destroy waits for the end of the frame";
    runFrames(1);
    // The child is finished completely, disabled and then destroyed, before its parent's hooks
    // run. A parent's onDestroy therefore cannot count on its children being there.
    EXPECT_EQ(j, (Journal{"b:disabled", "b:destroyed", "a:disabled", "a:destroyed"}));
}

TEST_F(LifecycleTest, ComponentAddedAtRunTimeIsCreatedAtOnceAndStartedBeforeItsFirstFrame) {
    Journal& j = journal;
    Scene& s = loadScene(0, [](Scene&) {});
    runFrames(1);
    auto& o = s.createObject("late");
    o.addComponent<Recorder>(j, "late");
    EXPECT_EQ(j, (Journal{"late:created", "late:enabled"}));
    runFrames(1);
    // Guards the index below: created and enabled are entries 0 and 1, and the start must be the
    // next one.
    ASSERT_GE(j.size(), 3u);
    EXPECT_EQ(j[2], "late:started");
}

TEST_F(LifecycleTest, WiringInsideAConstructionScopeIsDoneBeforeTheCreatedHooksRun) {
    Journal& j = journal;
    Scene& s = loadScene(0, [](Scene& sc) { sc.createObject("live"); });
    runFrames(1);
    {
        // While this scope is open the created and enabled hooks are held back, so references can
        // be wired before awake() reads them. They run when it closes at the end of the block.
        Engine::ConstructionScope wiring(*engine);
        s.find("live")->addComponent<Recorder>(j, "added");
        s.createObject("built").addComponent<Recorder>(j, "built");
        EXPECT_TRUE(j.empty());
    }
    // The new object comes first although the component on the live object was added earlier. Code
    // in awake() must not rely on the order of the calls inside the scope.
    EXPECT_EQ(j, (Journal{"built:created", "built:enabled", "added:created", "added:enabled"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesEverythingBelowAndReactivatingEnablesAgain) {
    Journal& j = journal;
    Scene& s = loadScene(0, [&](Scene& sc) {
        auto& root = sc.createObject("root");
        auto& mid = sc.createObject("mid", &root);
        mid.addComponent<Recorder>(j, "mid");
        auto& leaf = sc.createObject("leaf", &mid);
        leaf.addComponent<Recorder>(j, "leaf");
        auto& off = sc.createObject("off", &root);
        // Switched off before the component is added, so the recorder's awake() is held back until
        // the object is first activated.
        off.setActive(false);
        off.addComponent<Recorder>(j, "off");
    });
    runFrames(1);
    j.clear();
    SceneObject* root = s.find("root");
    root->setActive(false);
    // root has no recorder, so only the two below it are heard, the upper one first. "off" was
    // never enabled and so is not disabled either.
    EXPECT_EQ(j, (Journal{"mid:disabled", "leaf:disabled"}));
    EXPECT_FALSE(s.find("root/mid/leaf")->activeInHierarchy());
    // Deactivating a parent leaves the child's own flag alone. That flag is how reactivation knows
    // which children to wake.
    EXPECT_TRUE(s.find("root/mid/leaf")->activeSelf());
    j.clear();
    root->setActive(true);
    EXPECT_EQ(j, (Journal{"mid:enabled", "leaf:enabled"})) << "an inactive child stays asleep";
    j.clear();
    s.find("root/off")->setActive(true);
    EXPECT_EQ(j, (Journal{"off:created", "off:enabled"})) << "an object inactive at load is created when first shown";
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFramesAndStartsWhenFirstEnabled) {
    Journal& j = journal;
    Recorder* r = nullptr;
    loadScene(0, [&](Scene& s) {
        r = &s.createObject("x").addComponent<Recorder>(j, "x");
        // Called inside the builder, before the creation hooks run. A disabled component on an
        // active object still gets awake(), unlike one on an inactive object, which gets no hook
        // at all.
        r->setEnabled(false);
    });
    runFrames(2);
    EXPECT_EQ(j, (Journal{"x:created"}));
    r->setEnabled(true);
    runFrames(1);
    // The third frame brings the time to 0.05 s and so holds a physics step, and within a frame
    // the steps run before the updates. Hence the step is noted first here.
    EXPECT_EQ(j, (Journal{"x:created", "x:enabled", "x:started", "x:step", "x:frame"}));
}

TEST_F(LifecycleTest, ComponentDisabledInTheMiddleOfAFrameWalkIsNotCalledAgain) {
    struct Counter : Component {
        int frames = 0;
        Component* victim = nullptr;
        void update() override {
            ++frames;
            // Runs during the walk over the components, so it changes the state of one that the
            // same walk has yet to reach.
            if (victim) victim->setEnabled(false);
        }
    };
    Counter* first = nullptr;
    Counter* second = nullptr;
    loadScene(0, [&](Scene& s) {
        first = &s.createObject("a").addComponent<Counter>();
        second = &s.createObject("b").addComponent<Counter>();
    });
    // Wired before any frame is run. "a" was created before "b" and is updated first, so it
    // disables the other before that one's first update.
    first->victim = second;
    runFrames(3);
    EXPECT_EQ(first->frames, 3);
    EXPECT_EQ(second->frames, 0) << "the first walk of a frame already sees the disabling";
}

TEST_F(LifecycleTest, RefReadsEmptyOnceItsTargetIsDestroyed) {
    Journal& j = journal;
    Scene& s = loadScene(0, [&](Scene& sc) { sc.createObject("x").addComponent<StartProbe>(j); });
    SceneObject* x = s.find("x");
    Ref<SceneObject> ref(x);
    Ref<StartProbe> comp(x->getComponent<StartProbe>());
    // Handles to an object, to one of its components and to its transform are separate targets,
    // and one destruction must empty all three.
    Ref<Transform> tr(x->transform());
    EXPECT_TRUE(ref && comp && tr);
    engine->destroy(*x);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    runFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    EXPECT_FALSE(tr);
    EXPECT_EQ(s.find("x"), nullptr);
}

TEST_F(LifecycleTest, FindersSeeActiveObjectsOnly) {
    Journal& j = journal;
    Scene& s = loadScene(0, [&](Scene& sc) {
        auto& a = sc.createObject("a");
        a.tag = "Player";
        a.addComponent<StartProbe>(j);
        auto& child = sc.createObject("child", &a);
        child.addComponent<StartProbe>(j);
    });
    EXPECT_EQ(engine->findWithTag("Player"), s.find("a"));
    EXPECT_EQ(engine->findObjectsOfType<StartProbe>().size(), 2u);
    EXPECT_EQ(s.find("a")->getComponentsInChildren<StartProbe>().size(), 2u);
    // The search upwards begins at the object itself, so the child's own probe is found before its
    // parent's.
    EXPECT_EQ(s.find("a/child")->getComponentInParent<StartProbe>(), s.find("a/child")->getComponent<StartProbe>());
    s.find("a")->setActive(false);
    // Deactivating "a" hides its child's probe as well, which is why the search by type below
    // finds nothing either.
    EXPECT_EQ(engine->findWithTag("Player"), nullptr);
    EXPECT_EQ(engine->findObjectOfType<StartProbe>(), nullptr);
    // With true the search includes inactive objects.
    EXPECT_NE(engine->findObjectOfType<StartProbe>(true), nullptr);
}

TEST_F(LifecycleTest, TransformsComposeThroughTheHierarchy) {
    Scene& s = loadScene(0, [](Scene&) {});
    auto& parent = s.createObject("p");
    auto& child = s.createObject("c", &parent);
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    child.transform().setLocalPosition({0, 0, 2});
    // Yaw 90 turns the parent's forward onto +X.
    const Vec3 p = child.transform().position();
    // The child's offset of 2 along Z is turned onto X and added to the parent's 10, giving 12,
    // and nothing is left on Z.
    EXPECT_NEAR(p.x, 12.0f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    EXPECT_NEAR(child.transform().eulerAngles().y, 90.0f, 1e-3f);
    // Re-parenting to the root keeps the world pose.
    child.transform().setParent(nullptr);
    EXPECT_NEAR(child.transform().position().x, 12.0f, 1e-4f);
    // Without a parent, local and world position are the same, so the local value has to change
    // from (0, 0, 2) to the world position.
    EXPECT_NEAR(child.transform().localPosition().x, 12.0f, 1e-4f);
}

// A leaf (no children, no observer) is not walked when a parent moves; it must still see every move,
// count each once in its version, and keep its version rising when it becomes a parent or moves house.
TEST_F(LifecycleTest, ALeafSeesEveryMoveOfItsParents) {
    Scene& s = loadScene(0, [](Scene&) {});
    auto& root = s.createObject("root");
    auto& mid = s.createObject("mid", &root);
    auto& leaf = s.createObject("leaf", &mid);
    leaf.transform().setLocalPosition({0, 0, 1});
    Transform& t = leaf.transform();
    EXPECT_NEAR(t.position().z, 1.0f, 1e-5f);
    // Versions are compared with a value read just before each move, as the absolute number has no
    // meaning here.
    std::uint64_t v = t.worldVersion();
    root.transform().setPosition({5, 0, 0});
    EXPECT_EQ(t.worldVersion(), v + 1);
    EXPECT_NEAR(t.position().x, 5.0f, 1e-5f);
    mid.transform().setLocalEulerAngles({0, 90, 0});
    EXPECT_EQ(t.worldVersion(), v + 2);
    // The yaw on mid turns the leaf's local +Z onto +X, so its offset of 1 adds to root's 5.
    EXPECT_NEAR(t.position().x, 6.0f, 1e-4f);

    // Becoming a parent: its child follows the moves above it too.
    auto& tip = s.createObject("tip", &leaf);
    tip.transform().setLocalPosition({0, 0, 1});
    v = t.worldVersion();
    root.transform().setPosition({0, 0, 0});
    EXPECT_EQ(t.worldVersion(), v + 1);
    // With root back at the origin the leaf is at x = 1, and its child sits one unit further along
    // the same turned axis.
    EXPECT_NEAR(tip.transform().position().x, 2.0f, 1e-4f);

    // A leaf again, then moved under an object that has hardly moved: its version still rises, and
    // its world pose stays.
    engine->destroyImmediate(tip);
    v = t.worldVersion();
    auto& other = s.createObject("other");
    t.setParent(&other.transform());
    // Only a rise is asked for, not exactly one step. A version taken over from the new, hardly
    // moved parent could fall below the old one and make a cached pose look current.
    EXPECT_GT(t.worldVersion(), v);
    EXPECT_NEAR(t.position().x, 1.0f, 1e-4f);
    v = t.worldVersion();
    other.transform().setPosition({0, 3, 0});
    EXPECT_EQ(t.worldVersion(), v + 1);
    // The leaf kept its world pose when re-parented, so its height above the new parent is 0 and
    // it ends at that parent's 3.
    EXPECT_NEAR(t.position().y, 3.0f, 1e-4f);

    // Watched, it is told of its parent's moves.
    struct Counter : TransformObserver {
        int told = 0;
        void transformChanged(Transform&) override { ++told; }
    } counter;
    // The transform is given the address of a local variable, which must stay alive for as long as
    // it is set.
    t.setObserver(&counter);
    other.transform().setPosition({0, 4, 0});
    EXPECT_EQ(counter.told, 1);
    EXPECT_NEAR(t.position().y, 4.0f, 1e-4f);
    // Cleared before the local counter goes out of scope, as the scene lives longer than this
    // function. It also returns the leaf to the unwatched state for the last checks.
    t.setObserver(nullptr);
    v = t.worldVersion();
    other.transform().setPosition({0, 5, 0});
    EXPECT_EQ(counter.told, 1);
    EXPECT_EQ(t.worldVersion(), v + 1);
    EXPECT_NEAR(t.position().y, 5.0f, 1e-4f);
}

} // namespace
} // namespace hh::test
