/*
 * Builds the bot object for the selected level: the route driver goes on first, then a mission bot
 * chosen by the level's mission name. Both sit on the same object. Free roam and a level number
 * outside the content's list get the route driver alone.
 */
#include "autoplay/mission_bots.h"

#include "autoplay/bot_driver.h"
#include "autoplay/food_bot.h"
#include "autoplay/fuel_bot.h"
#include "autoplay/crane_bot.h"
#include "autoplay/forklift_bot.h"
#include "autoplay/trailer_bot.h"
#include "autoplay/transporter_bot.h"
#include "platform/core/engine.h"
#include "progress/prefs_manager.h"

namespace hh {

BotDriver& addLevelBot(Engine& engine, const std::shared_ptr<const GameContent>& content) {
    // Made in the persistent scene, so loading the level doesn't destroy it.
    SceneObject& obj = engine.scenes().persistentScene().createObject("BotDriver");
    auto& bot = obj.addComponent<BotDriver>();
    bot.content = content;
    bot.roads = std::make_shared<RoadGraph>(content->world);
    const int level = PrefsManager::GetSelectedLevel();
    // The range check guards the index below; with 10 levels, 0 to 9 pass.
    if (!PrefsManager::IsFreeRoam() && level >= 0 && level < static_cast<int>(content->levels.size()))
        addMissionBot(obj, content->levels[static_cast<size_t>(level)], content);
    return bot;
}

void addMissionBot(SceneObject& botObject, const LevelEntry& level, const std::shared_ptr<const GameContent>& content) {
    (void)content;
    // A name that matches no line below also adds nothing, so a new mission needs its own line
    // here.
    if (level.mission == "none") return;
    if (level.mission == "FuelSharing") return addFuelSharingBot(botObject, level);
    if (level.mission == "Refuel") return addRefuelBot(botObject, level);
    if (level.mission == "FoodTruck") return addFoodTruckBot(botObject, level);
    if (level.mission == "Forklift") botObject.addComponent<ForkliftBot>().setup = machineSetupOf(level);
    if (level.mission == "Crane") botObject.addComponent<CraneBot>().setup = machineSetupOf(level);
    if (level.mission == "Trailer") botObject.addComponent<TrailerBot>();
    // Both transporter missions share one bot, which is given no setup here.
    if (level.mission == "CarTransporter" || level.mission == "CarTransporterTwo") botObject.addComponent<TransporterBot>();
}

} // namespace hh
