// The wiring components that connect buttons and sounds to callback lists and events.
#include "events/audio_play_game_event_listener.h"
#include "events/event_trigg_button.h"
#include "fixtures/engine_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/game_clips.h"
#include "platform/ui/canvas.h"

namespace hh::test {
namespace {

// Presses a button and raises an event, then checks what the wired components did. Button
// callbacks note their order in a list, and sounds are read from the null audio backend's record
// of what was played. The audio system is added before the scene is loaded, so it is there when
// audio components are created.
class WiringTest : public EngineTest {
protected:
    void SetUp() override {
        audio = &engine->addSystem<AudioSystem>(*engine);
        scene = &loadScene(0, [](Scene&) {});
    }
    AudioSystem* audio = nullptr;
    Scene* scene = nullptr;
};

TEST_F(WiringTest, PressAndReleaseOfAnEventTriggButtonRunDownThenUp) {
    auto& canvas = scene->createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& b = scene->createObject("HornButton", &canvas).addComponent<EventTriggButton>();
    std::vector<std::string> seen;
    b.mOnDown.add([&] { seen.push_back("down"); });
    b.mOnUp.add([&] { seen.push_back("up"); });
    b.onClick.add([&] { seen.push_back("click"); });
    b.press();
    EXPECT_EQ(seen, (std::vector<std::string>{"down"}));
    // Releasing gives "up" but no click: the single "click" in the list below comes from the
    // separate click() call.
    b.release();
    b.click();
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_EQ(b.onDown().count(), 1);
}

TEST_F(WiringTest, AudioListenerPlaysItsOneShotAfterTheDelayEvenWhenTheDelayIsZero) {
    GameEvent& e = engine->assets().get<GameEvent>("onTrailerAttached");
    // Kept as a pointer because the component is made inside the block below but used after it.
    AudioPlayGameEventListener* made = nullptr;
    {
        // The block ends before the first raise, so by then the listener is alive with its event,
        // clip and delay all set.
        Engine::ConstructionScope wiring(*engine);
        auto& o = scene->createObject("Speaker");
        // Play on awake is off, so the sounds counted below come from the raises alone.
        o.addComponent<AudioSource>().playOnAwake = false;
        made = &o.addComponent<AudioPlayGameEventListener>();
        made->listener.Event = &e;
        made->oneShotClip = gameClip(engine->assets(), GameClips::kParkingChime);
        made->delayTime = 0.0f;
    }
    auto& l = *made;
    e.Raise();
    EXPECT_TRUE(audio->nullBackend()->played().empty()) << "always a delayed call, not at once";
    runFrames(1);
    ASSERT_EQ(audio->nullBackend()->played().size(), 1u);
    EXPECT_EQ(audio->nullBackend()->played()[0].clip, GameClips::kParkingChime);
    EXPECT_TRUE(audio->nullBackend()->played()[0].oneShot);
    // Each raise schedules its own sound. At 0.9 s the record still holds the one from before, and
    // at 1.1 s it holds 1 + 2 = 3.
    l.delayTime = 1.0f;
    e.Raise();
    e.Raise();
    runSeconds(0.9);
    EXPECT_EQ(audio->nullBackend()->played().size(), 1u);
    runSeconds(0.2);
    EXPECT_EQ(audio->nullBackend()->played().size(), 3u) << "two raises, two sounds";
}

} // namespace
} // namespace hh::test
