// The delivery bay of a trailer: a rig that comes to rest with its trailer in the bay drops it there
// once; passing through, or standing outside, drops nothing.
#include "events/game_event_listener_mb.h"
#include "fixtures/vehicle_fixture.h"
#include "missions/trailer_drop_bay.h"
#include "platform/vehicle/vehicle_trailer.h"

namespace hh::test {
namespace {

class TrailerDropBayTest : public TruckAndTrailerTest {
protected:
    void SetUp() override {
        TruckAndTrailerTest::SetUp();
        ASSERT_TRUE(trailer->attachTo(*truck));
        drop = &engine->assets().get<GameEvent>("DropTrailer");
        auto& detach = scene->createObject("Detach").addComponent<GameEventListenerCallbackList>();
        detach.listener.Event = drop;
        detach.toInvokeOnRaise.add([this] {
            ++raised;
            trailer->detach();
        });
        SceneObject& b = scene->createObject("Bay");
        b.transform().setPosition({0.0f, 0.0f, 80.0f});
        bay = &b.addComponent<TrailerDropBay>();
        bay->trailer = *trailer;
        bay->dropEvent = drop;
        bay->onDropped.add([this] { ++dropped; });
    }
    TrailerDropBay* bay = nullptr;
    GameEvent* drop = nullptr;
    int raised = 0, dropped = 0;
};

TEST_F(TrailerDropBayTest, TheRigDropsItsTrailerOnceWhenItComesToRestInTheBay) {
    // Stopped short of the bay: nothing.
    hold(*truck, {0.0f, 1.0f, 0.0f, true}, 3.0);
    EXPECT_EQ(dropped, 0);
    // Driven through the bay at speed: nothing.
    keep(*truck, 25.0f, 0.0f, 18.0);
    EXPECT_GT(trailer->transform().position().z, 100.0f);
    EXPECT_EQ(dropped, 0);
    // Back into it and stopped: dropped, once.
    truck->semiAutomaticGear = true;
    truck->setDirectionGear(2);
    runUntil([&] { return trailer->transform().position().z < 85.0f; }, 60.0, [&] {
        truck->inputs() = cruise(*truck, 8.0f, 0.0f);
    });
    hold(*truck, {0.0f, 1.0f, 0.0f, true}, 4.0);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(bay->dropped());
    EXPECT_FALSE(trailer->isAttached());
    ASSERT_TRUE(trailer->attachTo(*truck));
    hold(*truck, {0.0f, 1.0f, 0.0f, true}, 3.0);
    EXPECT_EQ(dropped, 1) << "a delivery is done once";
}

} // namespace
} // namespace hh::test
