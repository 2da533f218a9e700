// Destroying components and objects: handles read empty from the moment of destruction, and nothing
// can be parented to an object that is destroyed or being destroyed.
#include "fixtures/engine_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace hh::test {
namespace {

// Destroys components and objects through the engine and checks what is left of them. Destruction
// comes in two forms: destroy() queues the target until the end of the frame, while
// destroyImmediate() takes effect in the call. The tests build a small scene, destroy part of it,
// run frames, and then read the handles, the scene's object list and the captured log. Helper
// components and a system reach the moments a test body cannot: the hooks of a dying object and
// the end of a frame.
class Plain : public Component {};

/// Reads a handle at the very end of the frame, after every destruction of the frame has run.
class HandleWatcher : public EngineSystem {
public:
    // Set once by the test and not touched again, so a change from true to false can only come
    // from the target's destruction.
    Ref<Component> watched;
    // Gains one entry for each frame that is run, which lets the test tell in which frame the
    // handle went empty.
    std::vector<bool> seen;
    void endOfFrame() override { seen.push_back(static_cast<bool>(watched)); }
};

class DestructionTest : public EngineTest {};

TEST_F(DestructionTest, AComponentHandleReadsEmptyFromItsDestruction) {
    auto& watcher = engine->addSystem<HandleWatcher>();
    Scene& s = loadScene(0, [](Scene& sc) { sc.createObject("x").addComponent<Plain>(); });
    Plain* c = s.find("x")->getComponent<Plain>();
    watcher.watched = c;
    runFrames(1);
    // Only queues the component. The handle must still read true on the next line because no frame
    // has ended yet.
    engine->destroy(*c);
    EXPECT_TRUE(watcher.watched) << "destruction waits for the end of the frame";
    runFrames(1);
    // The first entry is from the frame before destroy(), the second from the frame that carried
    // it out. A handle that emptied one frame late would give true, true.
    EXPECT_EQ(watcher.seen, (std::vector<bool>{true, false})) << "empty in the frame it was destroyed";
    EXPECT_NE(s.find("x"), nullptr) << "its object lives on";
    EXPECT_EQ(s.find("x")->getComponent<Plain>(), nullptr);
}

/// Makes a child under its own object from one of its hooks.
class ChildMaker : public Component {
public:
    // Picks the hook that makes the child: true for onDisable, false for onDestroy. One class thus
    // covers both stages of a destruction.
    explicit ChildMaker(bool inDisable) : m_inDisable(inDisable) {}
    void onDisable() override {
        if (m_inDisable) make();
    }
    void onDestroy() override {
        if (!m_inDisable) make();
    }

private:
    // The parent is the component's own object, which is already being destroyed when the hook
    // runs as part of its destruction.
    void make() { sceneObject().scene().createObject("child", &sceneObject()); }
    bool m_inDisable;
};

struct ParentingCase {
    // Goes into SCOPED_TRACE, so a failed check in the shared loop names its case.
    const char* name;
    // Does the parenting in the given scene; "parent" is at the scene's root.
    std::function<void(Engine&, Scene&)> act;
    // Part of the expected log line, matched as a substring. It names the refused child or
    // template where the message does.
    const char* logged;
    bool childLivesAsRoot; // a live object whose re-parenting is refused stays where it was
};

// Runs each way of parenting to a destroyed object through the same steps: new engine, a scene
// with only "parent", the act, two frames, then the checks on the log and on the objects left.
TEST_F(DestructionTest, ParentingToADestroyedObjectIsRefusedWithALogLine) {
    const std::vector<ParentingCase> cases = {
        {"created under an object destroyed at once",
         [](Engine& e, Scene& s) {
             SceneObject* parent = s.find("parent");
             e.destroyImmediate(*parent);
             s.createObject("child", parent); // a pointer kept from before
         },
         "not created under 'parent'", false},
        {"moved under an object destroyed at once",
         [](Engine& e, Scene& s) {
             SceneObject* parent = s.find("parent");
             // Created at the root while the parent is still alive, so the refused setParent()
             // leaves it a place to stay. This is why only this case expects a surviving child.
             SceneObject& child = s.createObject("child");
             e.destroyImmediate(*parent);
             child.transform().setParent(&parent->transform());
         },
         "'child' not parented to 'parent'", true},
        {"instantiated under an object destroyed at once",
         [](Engine& e, Scene& s) {
             SceneObject* parent = s.find("parent");
             e.templates().add("Props/Child", [](Scene& in) -> SceneObject& { return in.createObject("child"); });
             e.destroyImmediate(*parent);
             // A refused instantiation gives null, so a caller that passes a parent has to check
             // the result.
             EXPECT_EQ(e.templates().instantiate("Props/Child", Vec3(0.0f), kIdentityRotation, parent), nullptr);
         },
         "'Props/Child' not instantiated under 'parent'", false},
        {"created in the dying object's onDisable",
         [](Engine& e, Scene& s) {
             SceneObject* parent = s.find("parent");
             parent->addComponent<ChildMaker>(true);
             // Queued, so onDisable and with it the creation of the child happen during the first
             // of the frames run by the loop.
             e.destroy(*parent);
         },
         "not created under 'parent'", false},
        {"created in the dying object's onDestroy",
         [](Engine& e, Scene& s) {
             SceneObject* parent = s.find("parent");
             // With false the child is made one hook later, in onDestroy, which follows onDisable
             // when an object is destroyed.
             parent->addComponent<ChildMaker>(false);
             e.destroy(*parent);
         },
         "not created under 'parent'", false},
    };
    for (const ParentingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the scene index and the name "parent", so each begins with its own
        // engine.
        restartEngine();
        Scene& s = loadScene(0, [](Scene& sc) { sc.createObject("parent"); });
        runFrames(1);
        c.act(*engine, s);
        // The first frame carries out a queued destruction. The second gives a wrongly kept child
        // a chance to show up.
        runFrames(2);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(s.find("parent"), nullptr);
        std::vector<std::string> left;
        // Compares the names of whatever is left, so a stray object fails the test as well as a
        // missing one.
        for (const auto& o : s.objects()) left.push_back(o->name);
        if (c.childLivesAsRoot) {
            EXPECT_EQ(left, std::vector<std::string>{"child"});
            ASSERT_NE(s.find("child"), nullptr);
            EXPECT_EQ(s.find("child")->transform().parent(), nullptr);
        } else {
            EXPECT_TRUE(left.empty()) << "a child of a destroyed object does not live on as a root";
        }
    }
}

// The counterpart of the refusals above: between destroy() and the end of the frame the parent
// still accepts children, and they are then destroyed with it.
TEST_F(DestructionTest, AChildCreatedUnderAnObjectDestroyedLaterInTheFrameGoesWithIt) {
    Scene& s = loadScene(0, [](Scene& sc) { sc.createObject("parent"); });
    SceneObject* parent = s.find("parent");
    engine->destroy(*parent);
    SceneObject& child = s.createObject("child", parent);
    EXPECT_EQ(child.transform().parent(), &parent->transform()) << "the parent is still alive this frame";
    runFrames(1);
    EXPECT_TRUE(s.objects().empty());
    // The creation came before the destruction was carried out, so it must not be reported as
    // refused.
    EXPECT_FALSE(log.contains("not created under"));
}

} // namespace
} // namespace hh::test
