// Mission levels in the menu: their buttons carry the mission's picture, and the vehicle screen offers
// only the vehicles that can play the chosen level, for every level of the list.
#include "fixtures/menu_fixture.h"
#include "menu/level_button.h"

#include <set>

namespace hh::test {
namespace {

class MissionLevelsMenuTest : public MenuTest {
protected:
    // The loop runs one past the end of the list on purpose: free roam's level number follows the
    // last listed level. Call it before the menu opens, as the tests below do.
    void unlockEveryLevel() {
        for (int level = 0; level <= static_cast<int>(content.levels.size()); ++level)
            prefs->setInt(PrefsManager::levelUnlockedKey(level), 1);
    }
};

TEST_F(MissionLevelsMenuTest, MissionLevelsShowTheirMissionsPicture) {
    for (size_t i = 0; i < content.levels.size(); ++i) {
        const LevelEntry& l = content.levels[i];
        if (l.mode != ModeType::Career) continue;
        relaunch(false);
        unlockEveryLevel();
        openMenu();
        openLevelScreen();
        tap("LevelScreen/CareerButton");
        const SceneObject* button = engine->scenes().activeScene()->find(levelPath("Career", static_cast<int>(i)));
        ASSERT_NE(button, nullptr) << l.name;
        const SceneObject* icon = button->findChild("MissionIcon");
        // Checks both directions: a mission with a sprite must show it, and one without must have
        // no icon object.
        EXPECT_EQ(icon != nullptr, !missionIconSprite(l.mission).empty()) << l.name;
        // These missions are named outright, because a missing sprite name would let the check
        // above pass with no picture.
        if (l.mission == "Trailer" || l.mission == "CarTransporter" || l.mission == "CarTransporterTwo") {
            EXPECT_NE(icon, nullptr) << l.name << " shows its " << l.mission << " picture";
        }
    }
}

TEST_F(MissionLevelsMenuTest, TheVehicleScreenOffersOnlyTheVehiclesThatCanPlayTheLevel) {
    int restricted = 0;
    for (size_t i = 0; i < content.levels.size(); ++i) {
        const LevelEntry& l = content.levels[i];
        if (l.mode != ModeType::Career) continue;
        relaunch(false);
        unlockEveryLevel();
        openMenu();
        openGarage("Career", static_cast<int>(i));
        std::set<std::string> seen;
        // One press more than there are vehicles takes the walk through the whole choice even if
        // it starts in the middle; the set absorbs repeats.
        for (size_t step = 0; step < content.vehicles.size() + 1; ++step) {
            seen.insert(content.vehicles[static_cast<size_t>(garage().counter)].id);
            tap("VehicleScreen/NextButton");
        }
        const std::set<std::string> expected(l.vehicles.begin(), l.vehicles.end());
        EXPECT_EQ(seen, expected) << l.name;
        // The comparison adds 1 for a level that leaves out some vehicle.
        restricted += expected.size() < content.vehicles.size();
    }
    // Without this, a list with no restricted levels would pass unnoticed.
    EXPECT_GE(restricted, 6) << "the trailer and transporter levels name their trucks";
}

} // namespace
} // namespace hh::test
