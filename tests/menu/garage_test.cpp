// The vehicle screen: browsing the showroom with the camera on the vehicle in view, prices with the
// price multiple, buying, the two messages, and Play starting the chosen level with the chosen vehicle.
#include "fixtures/menu_fixture.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"

#include <climits>
#include <limits>

namespace hh::test {
namespace {

// Drives the vehicle screen through its buttons, and calls the menu directly where a button is
// hidden, then checks labels, stored cash, ownership and the scene that gets loaded. Ownership,
// cash and the price multiple live in the preferences, which the tests write before the step that
// reads them. Tests that need the remote configuration write its file before openMenu, because the
// multiple is already stored once the menu is open.
class GarageTest : public MenuTest {
protected:
    std::string messageText() { return menu().displayMessageText->getComponentInChildren<Text>(true)->text; }
    const char* kBuy = "VehicleScreen/BuyButton";
    const char* kPlay = "VehicleScreen/PlayButton";
};

// The garage has to list the vehicles in the order of the content table, since other tests use one
// index for both. The models are disabled and kinematic, and their positions are compared before
// and after two seconds to show that nothing moves them.
TEST_F(GarageTest, EveryVehicleStandsStillInTheShowroomInGarageOrder) {
    openMenu();
    ASSERT_EQ(garage().count(), static_cast<int>(content.vehicles.size()));
    std::vector<Vec3> before;
    for (int i = 0; i < garage().count(); ++i) {
        const VehicleProps& v = *garage().at(i);
        EXPECT_EQ(v.NameOfVeh, content.vehicles[static_cast<size_t>(i)].name);
        EXPECT_EQ(v.PriceOfVeh, content.vehicles[static_cast<size_t>(i)].price);
        VehicleController* model = v.VehicleObject->getComponentInChildren<VehicleController>(true);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->sceneObject().name, content.vehicles[static_cast<size_t>(i)].name);
        EXPECT_FALSE(model->enabled());
        EXPECT_TRUE(model->rigidBody()->isKinematic());
        before.push_back(model->transform().position());
    }
    runSeconds(2.0);
    for (int i = 0; i < garage().count(); ++i)
        EXPECT_LT(
            glm::length(garage().at(i)->VehicleObject->getComponentInChildren<VehicleController>(true)->transform().position() -
                        before[static_cast<size_t>(i)]),
            1e-4f);
    EXPECT_EQ(VehicleRegistry::of(*engine).playerVehicle(), nullptr) << "no showroom model is driven";
}

// With three vehicles the Next taps would visit 1, 2 and 0, and the Previous taps 2 and 1, so both
// ends are crossed.
TEST_F(GarageTest, BrowsingWrapsAtBothEndsAndTheCameraGoesToEachVehicle) {
    openMenu();
    openGarage();
    const int n = garage().count();
    VirtualCamera& cam = *garage().virtCam;
    const auto expectInView = [&](int index, const std::string& step) {
        EXPECT_EQ(garage().counter, index) << step;
        Transform& model = garage().at(index)->VehicleObject->transform();
        EXPECT_EQ(cam.follow.get(), &model) << step;
        EXPECT_EQ(cam.lookAt.get(), &model) << step;
        EXPECT_EQ(menu().vehicleNameText->text, content.vehicles[static_cast<size_t>(index)].name) << step;
        // Gives the camera time to travel to the new vehicle before its distance is measured.
        runSeconds(3.0);
        // The camera circles the vehicle in view at the orbit's distance.
        const float distance = glm::length(cam.transform().position() - model.position());
        // The orbit's radius is horizontal and its height vertical, so the straight distance is
        // the hypotenuse of the two.
        EXPECT_NEAR(distance, std::hypot(cam.orbit.radius, cam.orbit.height), 0.5f) << step;
    };
    for (int step = 1; step <= n; ++step) {
        tap("VehicleScreen/NextButton");
        expectInView(step % n, "next " + std::to_string(step));
    }
    tap("VehicleScreen/PreviousButton");
    expectInView(n - 1, "previous from 0");
    tap("VehicleScreen/PreviousButton");
    expectInView(n - 2, "previous");
}

// A missing, zero or negative multiple leaves the price as configured. Otherwise the product is
// cut to a whole number: 1001 * 1.5 = 1501.5 gives 1501, and 1001 * 0.999 = 999.999 gives 999.
TEST_F(GarageTest, PricesFollowThePriceMultipleRoundedDown) {
    struct Case {
        std::optional<float> multiple;
        int price;
    };
    MainMenuScript& m = openMenu();
    // The case without a multiple has to come first, because the later cases leave their value in
    // the preferences.
    for (const Case& c : {Case{std::nullopt, 1001}, Case{0.0f, 1001}, Case{-2.0f, 1001}, Case{1.5f, 1501}, Case{0.999f, 999}}) {
        if (c.multiple) prefs->setFloat("PriceMultiple", *c.multiple);
        EXPECT_EQ(m.GetUpdatedVehiclePrice(1001), c.price) << (c.multiple ? *c.multiple : -99.0f);
    }
}

TEST_F(GarageTest, ExactlyEnoughCashBuysTheVehicleAtTheShownPriceAndTheScreenChangesAtOnce) {
    // The multiple comes from the remote configuration.
    std::ofstream(data.path() / "remote-config.json") << R"({"PriceMultiple": "1.5"})";
    MainMenuScript& m = openMenu();
    ASSERT_FLOAT_EQ(prefs->getFloat("PriceMultiple"), 1.5f);
    // Multiplying before dividing matters in integers: 3 / 2 alone would be 1 and lose the half.
    // An odd price rounds down, as the menu's own price does.
    const int price = content.vehicles[1].price * 3 / 2;
    prefs->setInt("Cash", price);
    openGarage();
    EXPECT_FALSE(shown(m.buyButton)) << "the first vehicle is owned";
    EXPECT_TRUE(shown(m.playGarageButton));
    tap("VehicleScreen/NextButton");
    EXPECT_EQ(m.vehiclePricePlaceHolder->text, std::to_string(price));
    EXPECT_TRUE(shown(m.buyButton));
    EXPECT_FALSE(shown(m.playGarageButton));
    tap(kBuy);
    EXPECT_TRUE(PrefsManager::GetUnlockedVehicle(1));
    EXPECT_EQ(prefs->getInt("Cash"), 0);
    EXPECT_EQ(m.cashPlaceHolder->text, "0");
    EXPECT_FALSE(shown(m.buyButton));
    EXPECT_TRUE(shown(m.playGarageButton));
    EXPECT_FALSE(shown(m.displayMessageText));
}

// Buying is repeated on vehicles that are already owned, both one unlocked beforehand and one
// bought here. Cash must drop once, by the price of vehicle 1.
TEST_F(GarageTest, AnOwnedVehicleShowsOwnedAndBuyingItAgainChangesNothing) {
    MainMenuScript& m = openMenu();
    PrefsManager::SetUnlockedVehicle(2);
    prefs->setInt("Cash", 44000);
    openGarage();
    const auto expectLabel = [&](int vehicle, bool owned) {
        const std::string price = std::to_string(content.vehicles[static_cast<size_t>(vehicle)].price);
        EXPECT_EQ(m.vehiclePricePlaceHolder->text, owned ? std::string("Owned") : price) << vehicle;
    };
    // The first vehicle (granted, price 0), one bought before, one for sale.
    for (const auto& [vehicle, owned] : std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {2, true}}) {
        while (garage().counter != vehicle) tap("VehicleScreen/NextButton");
        expectLabel(vehicle, owned);
    }
    // The button is hidden for an owned vehicle, but nothing stops another caller.
    m.buyVehicle();
    EXPECT_EQ(prefs->getInt("Cash"), 44000);
    EXPECT_FALSE(shown(m.displayMessageText));

    tap("VehicleScreen/PreviousButton");
    tap(kBuy);
    EXPECT_EQ(prefs->getInt("Cash"), 44000 - content.vehicles[1].price);
    expectLabel(1, true);
    m.buyVehicle();
    m.buyVehicle();
    EXPECT_EQ(prefs->getInt("Cash"), 44000 - content.vehicles[1].price) << "paid once";
}

// Prices are held to the range from 0 to INT_MAX, which is 2147483647. For a price of 1000, a
// multiple of 2.2e6 gives 2.2e9 and is capped, while 2.1e6 gives 2100000000 and still fits.
TEST_F(GarageTest, NoMultipleMakesAPriceOverflowOrGoBelowZero) {
    struct Case {
        float multiple;
        int price;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1e10f, INT_MAX},                                  // more than an int holds
        {2.2e6f, INT_MAX},                                 // just over
        {2.1e6f, 2100000000},                              // just under
        {inf, 1000},                                       // not a real multiple: the price as configured
        {-inf, 1000},
        {std::numeric_limits<float>::quiet_NaN(), 1000},
    };
    MainMenuScript& m = openMenu();
    for (const Case& c : cases) {
        // The store refuses a multiple that is not finite; whichever line holds, the price stays as configured.
        prefs->setFloat("PriceMultiple", 1.0f);
        // If the store refuses this value, the 1.0 written just before is read and the price stays
        // 1000. Without that reset, the infinity case would read the 2.1e6 left by the case before
        // it.
        prefs->setFloat("PriceMultiple", c.multiple);
        EXPECT_EQ(m.GetUpdatedVehiclePrice(1000), c.price) << c.multiple;
        // A negative price would otherwise run past the lower end of an int with the large
        // multiples.
        EXPECT_GE(m.GetUpdatedVehiclePrice(-1000), 0) << c.multiple;
    }

    // The dearest price there is, with all the cash there is: bought, and nothing left.
    prefs->setFloat("PriceMultiple", 1e10f);
    // Far below the capped price, so the first tap on Buy must leave both the cash and the
    // ownership alone.
    prefs->setInt("Cash", 5000);
    openGarage();
    tap("VehicleScreen/NextButton");
    EXPECT_EQ(m.vehiclePricePlaceHolder->text, std::to_string(INT_MAX));
    tap(kBuy);
    EXPECT_EQ(prefs->getInt("Cash"), 5000);
    EXPECT_FALSE(PrefsManager::GetUnlockedVehicle(1));
    // Exactly the capped price: the purchase goes through, and the subtraction ends at 0 without
    // wrapping.
    prefs->setInt("Cash", INT_MAX);
    tap(kBuy);
    EXPECT_TRUE(PrefsManager::GetUnlockedVehicle(1));
    EXPECT_EQ(prefs->getInt("Cash"), 0);
}

TEST_F(GarageTest, AnAbsurdRemoteMultipleIsIgnoredAndLogged) {
    for (const char* value : {"1e10", "inf", "nan", "0x10", "-3", "1000"}) {
        SCOPED_TRACE(value);
        // The previous round bought vehicle 1, yet this one expects to see its price and not
        // Owned, so each value needs a fresh launch first.
        relaunch(false);
        std::ofstream(data.path() / "remote-config.json") << R"({"PriceMultiple": ")" << value << R"("})";
        log.clear();
        MainMenuScript& m = openMenu();
        // Only the log check is skipped for -3. Its price still has to stay as configured, like
        // that of the negative multiple in the price test.
        if (std::string(value) != "-3") { EXPECT_TRUE(log.contains(std::string("'PriceMultiple' = '") + value + "'")); }
        const int price = content.vehicles[1].price;
        EXPECT_EQ(m.GetUpdatedVehiclePrice(price), price);
        // Five more than the configured price, so a multiple that was applied after all would show
        // up as a different remainder or a refused purchase.
        prefs->setInt("Cash", price + 5);
        openGarage();
        tap("VehicleScreen/NextButton");
        EXPECT_EQ(m.vehiclePricePlaceHolder->text, std::to_string(price));
        tap(kBuy);
        EXPECT_EQ(prefs->getInt("Cash"), 5);
        EXPECT_EQ(m.cashPlaceHolder->text, "5");
    }
}

// One unit of cash short is enough to be refused. The message is looked at after 9.9 and after
// 10.1 seconds, on either side of its ten-second limit.
TEST_F(GarageTest, ShortCashShowsTheMessageForTenSecondsAndBuysNothing) {
    MainMenuScript& m = openMenu();
    prefs->setInt("Cash", content.vehicles[1].price - 1);
    openGarage();
    tap("VehicleScreen/NextButton");
    tap(kBuy);
    EXPECT_FALSE(PrefsManager::GetUnlockedVehicle(1));
    EXPECT_EQ(prefs->getInt("Cash"), content.vehicles[1].price - 1);
    EXPECT_TRUE(shown(m.displayMessageText));
    EXPECT_EQ(messageText(), m.lessCashMessage);
    EXPECT_TRUE(shown(m.buyButton));
    runSeconds(9.9);
    EXPECT_TRUE(shown(m.displayMessageText));
    runSeconds(0.2);
    EXPECT_FALSE(shown(m.displayMessageText));
}

TEST_F(GarageTest, PlayOnALockedVehicleAsksToBuyItAndStartsNothing) {
    MainMenuScript& m = openMenu();
    openGarage();
    tap("VehicleScreen/NextButton");
    // Called directly because the Play button is hidden while a locked vehicle is in view.
    m.carSelectionOptions(1);
    EXPECT_TRUE(shown(m.displayMessageText));
    EXPECT_EQ(messageText(), m.selectVehicleMessage);
    EXPECT_EQ(m.currentState, MainMenuState::VehicleSelectionScreen);
    // Longer than the ten seconds of the cash message, to show that this one does not time out.
    runSeconds(12.0);
    EXPECT_TRUE(shown(m.displayMessageText)) << "this message waits for the player";
    EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), 0);
    tap("VehicleScreen/Message");
    EXPECT_FALSE(shown(m.displayMessageText));
}

// Play stores the vehicle and the level in both modes, and the infinite drive flag decides between
// scene 1 and scene 3. The selected level stays 7 even when the infinite drive starts.
TEST_F(GarageTest, PlayStoresTheVehicleAndStartsTheChosenLevelOrTheInfiniteDrive) {
    struct Case {
        bool infiniteDrive;
        int scene;
        const char* event;
    };
    for (const Case& c : {Case{false, 1, "Menu_C_7"}, Case{true, 3, "Menu_C_InfiniteDrive"}}) {
        for (const char* key : {"Level_6_Unlocked", "Level_7_Unlocked"}) prefs->setInt(key, 1);
        PrefsManager::SetUnlockedVehicle(2);
        MainMenuScript& m = openMenu();
        openGarage("Career", 7);
        tap("VehicleScreen/NextButton");
        tap("VehicleScreen/NextButton");
        // Set with the garage already open, so the flag has to be read at the tap on Play.
        PrefsManager::SetInfiniteDrive(c.infiniteDrive);
        tap(kPlay);
        EXPECT_EQ(m.currentState, MainMenuState::LoadingScreen);
        EXPECT_TRUE(shown(m.loadingScrenCanvas));
        EXPECT_FALSE(shown(m.vehicleSelectionCanvas));
        EXPECT_EQ(prefs->getInt("SelectedVehicle"), 2);
        EXPECT_EQ(prefs->getInt("SelectedLevel"), 7);
        // Read before the next frame, because the scene that loads then may add events of its own.
        EXPECT_EQ(analyticsEvents().back(), c.event);
        runFrames(1);
        EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), c.scene);
    }
    // The gameplay scene (first case) spawned the chosen vehicle on the chosen level.
    const auto events = analyticsEvents();
    // Searched for in the whole list, since the second case has added its events after this one.
    EXPECT_NE(std::find(events.begin(), events.end(), "S_L_7"), events.end());
}

} // namespace
} // namespace hh::test
