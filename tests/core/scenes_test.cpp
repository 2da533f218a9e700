// Loading scenes (replace, add on top, asynchronous), surviving objects, data assets and templates.
#include "fixtures/engine_fixture.h"

#include <string>
#include <vector>

namespace hh::test {
namespace {

// Loads scenes in the ways the engine offers and reads from a shared journal when their objects
// come and go. The fixture registers three scenes, 0 to 2, each with one marked root, so an entry
// such as s1:created tells which scene was built. A single load replaces the loaded scenes in the
// call, an additive one keeps them, and an asynchronous one waits for the end of the frame. The
// remaining tests cover what outlives a load, instantiating templates by name, and the captured
// log.
struct Marker : Component {
    std::vector<std::string>* journal = nullptr;
    std::string id;
    void awake() override {
        // The journal is null until the builder has wired it, and a marker left unwired stays
        // silent.
        if (journal) journal->push_back(id + ":created");
    }
    void onDestroy() override {
        if (journal) journal->push_back(id + ":destroyed");
    }
};

struct Counter : DataAsset {
    int value = 0;
};

class ScenesTest : public EngineTest {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            // The builder runs later, at each load, so the index is captured by value; a reference
            // to the loop variable would no longer be valid.
            engine->scenes().registerScene(i, "scene" + std::to_string(i), [this, i](Scene& s) {
                auto& m = s.createObject("root" + std::to_string(i)).addComponent<Marker>();
                // Set after addComponent() has returned. The created entry still appears because
                // awake() waits until the builder is done.
                m.journal = &journal;
                m.id = "s" + std::to_string(i);
            });
        }
    }
};

TEST_F(ScenesTest, LoadReplacesTheCurrentSceneAtOnce) {
    engine->scenes().loadScene(0);
    engine->scenes().loadScene(1);
    // The old scene is destroyed before the new one is created, so the two never overlap in a
    // single load.
    EXPECT_EQ(journal, (std::vector<std::string>{"s0:created", "s0:destroyed", "s1:created"}));
    ASSERT_EQ(engine->scenes().loadedScenes().size(), 1u);
    EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), 1);
    EXPECT_EQ(engine->scenes().loadHistory(), (std::vector<int>{0, 1}));
}

TEST_F(ScenesTest, AdditiveLoadKeepsTheCurrentSceneActive) {
    engine->scenes().loadScene(1);
    engine->scenes().loadScene(2, LoadMode::Additive);
    EXPECT_EQ(engine->scenes().loadedScenes().size(), 2u);
    // The added scene is loaded and searchable but does not become the active one.
    EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), 1);
    EXPECT_NE(engine->findObject("root2"), nullptr);
    // A single load removes both.
    engine->scenes().loadScene(0);
    EXPECT_EQ(engine->findObject("root1"), nullptr);
    EXPECT_EQ(engine->findObject("root2"), nullptr);
}

TEST_F(ScenesTest, AsynchronousLoadTakesEffectAtTheEndOfTheFrame) {
    engine->scenes().loadScene(0);
    struct Loader : Component {
        bool loaded = false;
        int framesAfter = 0;
        void update() override {
            // Makes the request once only, even if the component is updated again.
            if (!loaded) {
                engine().scenes().loadSceneAsync(1);
                loaded = true;
                // Still the old scene for the rest of this frame.
                stillOld = engine().scenes().activeScene()->buildIndex() == 0;
            }
        }
        bool stillOld = false;
    };
    auto& loader = engine->scenes().activeScene()->createObject("loader").addComponent<Loader>();
    // A handle is needed because the loader dies with scene 0; the plain reference must not be
    // used after the frame.
    Ref<Loader> ref(loader);
    runFrames(1);
    EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), 1);
    EXPECT_FALSE(ref) << "the loader belonged to the replaced scene";
    EXPECT_EQ(journal.back(), "s1:created");
}

TEST_F(ScenesTest, SurvivingObjectsAndDataAssetsOutliveLoads) {
    engine->scenes().loadScene(0);
    SceneObject* keeper = engine->findObject("root0");
    // Marked before the two single loads below, each of which would otherwise destroy it with its
    // scene.
    engine->scenes().dontDestroyOnLoad(*keeper);
    Counter& c = engine->assets().get<Counter>("visits");
    c.value = 3;
    engine->scenes().loadScene(1);
    engine->scenes().loadScene(2);
    EXPECT_NE(engine->findObject("root0"), nullptr);
    EXPECT_EQ(engine->assets().get<Counter>("visits").value, 3);
    // The same asset object is returned for the same name, so a reference held across loads keeps
    // pointing at the live value.
    EXPECT_EQ(&engine->assets().get<Counter>("visits"), &c);
    // Finding root0 by name is not enough, since a rebuilt object would pass that check too. The
    // absence of a destroyed entry shows it is the original.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "s0:destroyed"), 0);
}

TEST_F(ScenesTest, UnknownBuildIndexIsLoggedAndIgnored) {
    engine->scenes().loadScene(0);
    // Only 0 to 2 are registered. The failed load gives null and leaves the current scene in
    // place.
    EXPECT_EQ(engine->scenes().loadScene(42), nullptr);
    EXPECT_TRUE(log.contains("Scene 42"));
    EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), 0);
}

TEST_F(ScenesTest, TemplatesAreInstantiatedByNameWithTheirCreatedHooksAtOnce) {
    engine->scenes().loadScene(0);
    engine->templates().add("Props/Cone", [this](Scene& s) -> SceneObject& {
        auto& root = s.createObject("Cone");
        auto& tip = s.createObject("Tip", &root);
        tip.transform().setLocalPosition({0, 1, 0});
        auto& m = tip.addComponent<Marker>();
        m.journal = &journal;
        m.id = "cone";
        return root;
    });
    // Drops the entry of scene 0's own root, so what follows comes from the template alone.
    journal.clear();
    SceneObject* cone = engine->templates().instantiate("Props/Cone", {5, 0, 0}, eulerToQuat({0, 90, 0}));
    ASSERT_NE(cone, nullptr);
    // No frame has been run, so the hook must have been called inside instantiate(), after the
    // builder had set the journal.
    EXPECT_EQ(journal, (std::vector<std::string>{"cone:created"}));
    // The tip is one unit straight above the root, and a turn about Y leaves that height at 1.
    EXPECT_NEAR(cone->findChild("Tip")->transform().position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(cone->transform().position().x, 5.0f, 1e-5f);
    EXPECT_EQ(engine->templates().instantiate("Props/Nothing"), nullptr);
    EXPECT_TRUE(log.contains("Props/Nothing"));
}

TEST_F(ScenesTest, LogCaptureSeesEveryLevel) {
    engine->log().info("hello info");
    engine->log().warn("hello warn");
    EXPECT_TRUE(log.contains("hello info"));
    // Counts lines containing the text, so one info and one warning make two.
    EXPECT_EQ(log.count("hello"), 2);
}

} // namespace
} // namespace hh::test
