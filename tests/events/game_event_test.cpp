// Event delivery order, listeners that come and go during a raise, payloads and the wiring listeners.
#include "events/game_event_listener_mb.h"
#include "events/value_assets.h"
#include "fixtures/engine_fixture.h"

#include <functional>

namespace hh::test {
namespace {

/// A listener that notes its name in the journal and may run an extra action when it hears the event.
class NamedListener : public GameEventListenerMB {
public:
    // Has to be set before the first raise, since OnEventRaised uses it without a null check.
    std::vector<std::string>* journal = nullptr;
    std::function<void()> action;
    // The base handling runs first, then the name is noted, then the action runs. An action that
    // disables its own listener therefore still leaves that listener's name in the journal.
    void OnEventRaised() override {
        GameEventListenerMB::OnEventRaised();
        journal->push_back(sceneObject().name);
        if (action) action();
    }
};

// Tests fetch an event by name, attach named listeners to it and raise it, then compare the
// journal with the expected order. Listeners join the end of the event's list and a raise serves
// them from the end backwards, which explains the reversed names in the expectations.
class GameEventTest : public EngineTest {
protected:
    void SetUp() override { scene = &loadScene(0, [](Scene&) {}); }
    /// Built and wired like scene content: the listener comes alive with its event already set.
    NamedListener& listener(const std::string& name, GameEvent& e, bool enabled = true) {
        // The scope lasts until the function returns, so the journal, the event and the enabled
        // flag are all set before the listener comes alive. A listener made with enabled false
        // therefore doesn't join the event's list until a test enables it.
        Engine::ConstructionScope wiring(*engine);
        auto& l = scene->createObject(name).addComponent<NamedListener>();
        l.journal = &journal;
        l.listener.Event = &e;
        l.setEnabled(enabled);
        return l;
    }
    // The same name gives the same event, so tests that need separate events must pass different
    // names.
    GameEvent& event(const std::string& name = "onLevelClear") { return engine->assets().get<GameEvent>(name); }
    Scene* scene = nullptr;
};

TEST_F(GameEventTest, NewestListenerHearsFirst) {
    GameEvent& e = event();
    listener("A", e);
    listener("B", e);
    listener("C", e);
    e.Raise();
    EXPECT_EQ(journal, (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(GameEventTest, AListenerThatLeavesDuringItsTurnDoesNotDisturbTheWalk) {
    GameEvent& e = event();
    listener("A", e);
    auto& b = listener("B", e);
    listener("C", e);
    // B leaves the list while it is being served. A, which is next in line, must still be reached,
    // and B is missing from the second raise.
    b.action = [&] { b.sceneObject().setActive(false); };
    e.Raise();
    EXPECT_EQ(journal, (std::vector<std::string>{"C", "B", "A"}));
    journal.clear();
    e.Raise();
    EXPECT_EQ(journal, (std::vector<std::string>{"C", "A"}));
}

TEST_F(GameEventTest, AListenerEnabledDuringARaiseHearsOnlyTheNextOne) {
    GameEvent& e = event();
    auto& late = listener("Late", e, false);
    auto& a = listener("A", e);
    // Late joins as the newest, in a place this raise has already passed, so it waits. In the next
    // raise it comes before A.
    a.action = [&] { late.setEnabled(true); };
    e.Raise();
    EXPECT_EQ(journal, (std::vector<std::string>{"A"}));
    journal.clear();
    a.action = nullptr;
    e.Raise();
    EXPECT_EQ(journal, (std::vector<std::string>{"Late", "A"}));
}

TEST_F(GameEventTest, ReEnablingMovesAListenerToTheFront) {
    GameEvent& e = event();
    auto& a = listener("A", e);
    listener("B", e);
    // Disabling takes A out of the list and enabling adds it again as the newest: A, B becomes B,
    // A, and the raise then serves A first.
    a.setEnabled(false);
    a.setEnabled(true);
    e.Raise();
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "B"}));
}

TEST_F(GameEventTest, RemovingListenersNotYetServedNeverServesAnyoneTwice) {
    GameEvent& e = event();
    auto& a = listener("A", e);
    auto& b = listener("B", e);
    auto& c = listener("C", e);
    // C removes both earlier listeners before their turn, then B comes back (at the end of the list).
    c.action = [&] {
        a.setEnabled(false);
        b.setEnabled(false);
        b.setEnabled(true);
    };
    e.Raise();
    EXPECT_EQ(journal, (std::vector<std::string>{"C"}));
    journal.clear();
    c.action = nullptr;
    e.Raise();
    EXPECT_EQ(journal, (std::vector<std::string>{"B", "C"}));
}

TEST_F(GameEventTest, RaisingWithoutListenersAndListenersWithoutEventAreHarmless) {
    event("nobody").Raise();
    auto& o = scene->createObject("orphan");
    // Added without a construction scope, so it comes alive while its event is still unset;
    // disabling it then has no event to leave either.
    auto& l = o.addComponent<NamedListener>();
    l.journal = &journal;
    l.setEnabled(false);
    EXPECT_TRUE(log.contains("has no event"));
    EXPECT_TRUE(journal.empty());
}

TEST_F(GameEventTest, SceneObjectPayloadIsReadableDuringDelivery) {
    auto& e = engine->assets().get<GameEventVSceneObject>("onCarInstantiated");
    auto& vehicle = scene->createObject("Bus");
    auto& l = listener("HUD", e);
    std::string seen;
    l.action = [&] { seen = e.toAssign->name; };
    // The payload is stored on the event and not passed to the listener, so it has to be set
    // before Raise.
    e.toAssign = &vehicle;
    e.Raise();
    EXPECT_EQ(seen, "Bus");
    auto& ints = engine->assets().get<GameEventVInt>("onScore");
    ints.toAssign = -5;
    EXPECT_EQ(engine->assets().get<GameEventVInt>("onScore").toAssign, -5) << "one shared asset per name";
}

TEST_F(GameEventTest, DebugListenerWritesTheDeliveryLine) {
    GameEvent& e = event("onLevelFail");
    auto& l = listener("GameOverPanel", e);
    e.Raise();
    EXPECT_FALSE(log.contains("Event_onLevelFail_Raised_on_GameOverPanel"));
    l.debug = true;
    e.Raise();
    // A count of one after two raises shows that the line came from the second, when debug was on.
    EXPECT_EQ(log.count("Event_onLevelFail_Raised_on_GameOverPanel"), 1);
}

TEST_F(GameEventTest, CallbackListListenerRunsAtOnceOrOncePerRaiseAfterItsDelay) {
    GameEvent& e = event();
    auto& o = scene->createObject("response");
    auto& l = o.addComponent<GameEventListenerCallbackList>();
    // Wired after it came alive: it registers when enabled again.
    l.setEnabled(false);
    l.listener.Event = &e;
    l.setEnabled(true);
    int runs = 0;
    l.toInvokeOnRaise.add([&] { ++runs; });
    e.Raise();
    EXPECT_EQ(runs, 1) << "without delay the list runs before Raise returns";
    l.delay = true;
    l.delayTime = 2.0f;
    // Each raise starts its own delay. This one is due at 2.0 s and the one raised at 0.5 s is due
    // at 2.5 s. At 2.1 s runs is 2, counting the immediate run from before, and at 2.6 s it is 3.
    e.Raise();
    runSeconds(0.5);
    e.Raise();
    EXPECT_EQ(runs, 1);
    runSeconds(1.6);
    EXPECT_EQ(runs, 2);
    runSeconds(0.5);
    EXPECT_EQ(runs, 3);
}

TEST_F(GameEventTest, DelayedCallbackListPlaysAfterItsDelay) {
    auto& d = scene->createObject("delayed").addComponent<DelayedCallbackListPlay>();
    int runs = 0;
    d.toPlay.add([&] { ++runs; });
    d.PlayEventDelay(1.0f);
    // A second call while the first is waiting neither replaces nor restarts it: nothing has run
    // at 0.9 s, and both have run by 1.1 s.
    d.PlayEventDelay(1.0f);
    runSeconds(0.9);
    EXPECT_EQ(runs, 0);
    runSeconds(0.2);
    EXPECT_EQ(runs, 2);
}

TEST_F(GameEventTest, AListenerGivenAnotherEventMovesToItsList) {
    struct Case {
        const char* name;
        bool enabled;
    };
    for (const Case c : {Case{"enabled", true}, Case{"disabled", false}}) {
        SCOPED_TRACE(c.name);
        // Both cases use the same engine, where events are shared by name, so each case needs its
        // own pair.
        GameEvent& first = event(std::string("first_") + c.name);
        GameEvent& second = event(std::string("second_") + c.name);
        NamedListener& l = listener(std::string("L_") + c.name, first, c.enabled);
        // Assigning the event is enough to move an enabled listener from one list to the other. A
        // disabled one joins neither list until it is enabled.
        l.listener.Event = &second;
        EXPECT_FALSE(first.contains(&l.listener)) << "nothing is left behind in the old event's list";
        EXPECT_EQ(second.contains(&l.listener), c.enabled);
        journal.clear();
        first.Raise();
        second.Raise();
        EXPECT_EQ(journal.size(), c.enabled ? 1u : 0u);
        l.setEnabled(!c.enabled);
        EXPECT_EQ(second.contains(&l.listener), !c.enabled) << "enabling and disabling follow the new event";
        EXPECT_FALSE(first.contains(&l.listener));
        // The enabled state was flipped above, so in the "disabled" case the listener is now in
        // the second event's list and its destruction must take it out.
        engine->destroy(l.sceneObject());
        runFrames(1);
        EXPECT_TRUE(first.listeners().empty());
        EXPECT_TRUE(second.listeners().empty());
        first.Raise(); // would reach a freed listener if one had stayed behind
        second.Raise();
    }
}

TEST_F(GameEventTest, ValueAssetsAreSharedByName) {
    auto& v = engine->assets().get<IntValue>("modeUnlockLevel");
    // A value asset starts at its type's default when first asked for: 0 here, and empty text and
    // false below.
    EXPECT_EQ(v.GetValue(), 0);
    v.SetValue(5);
    EXPECT_EQ(engine->assets().get<IntValue>("modeUnlockLevel").GetValue(), 5);
    EXPECT_EQ(engine->assets().get<StringValue>("greeting").GetValue(), "");
    EXPECT_FALSE(engine->assets().get<BoolValue>("flag").GetValue());
}

} // namespace
} // namespace hh::test
