/*
 * Extends the road when the player enters an exit trigger. The trigger draws the random indexes
 * and generate does the rest: it settles the piece type and position, creates the piece, updates
 * the manager's shared list and counter, and closes the exit just used.
 */
#include "infinite/roads_generator.h"

#include "infinite/player_controller.h"
#include "infinite/road_trigger_controller.h"
#include "infinite/roads_manager.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/templates.h"
#include "platform/physics/collider.h"

namespace hh {

void RoadsGenerator::start() { locationOfTemplates = "RoadSetsTemplates/" + RoadsManager::environment() + "/RoadSet"; }

void RoadsGenerator::onTriggerEnter(Collider& other) {
    if (!other.sceneObject().compareTag("Player")) return;
    Random& r = engine().random();
    const int index = r.range(0, 4);
    const int straight = r.range(0, 3);
    generate(index, straight);
}

void RoadsGenerator::generate(int rolledIndex, int rolledStraight) {
    RoadsManager* manager = RoadsManager::instance;
    RoadTriggerController* tc = roadTC.get();
    if (!manager || !tc) return;
    // generate can be called before start has run, and it needs the template prefix.
    if (locationOfTemplates.empty()) start();
    int index = rolledIndex;
    if (manager->totalRoadsGeneratedForJunction >= 3) {
        manager->totalRoadsGeneratedForJunction = 0;
        index = 4;
    }
    Transform* at = PositionOfNextRoadSetToCreate.get();
    if (index == 3) {
        // On a curved piece a drawn bend is swapped for the second draw and keeps the normal
        // position.
        if (tc->IsThisCurveRoad) index = rolledStraight;
        else at = PositionOfNextBendRoadSetToCreate.get();
    }
    if (!at) return;
    SceneObject& piece = tc->sceneObject();
    Transform* root = piece.transform().parent();
    const auto& list = manager->RoadSetTemplateList;
    // Being first in a list of several means the player is in the older piece. The start piece
    // alone is also first, but there the drive is still going forward.
    const bool turningBack = list.size() > 1 && list.front().get() == &piece;
    if (turningBack) manager->removeNewRoad();
    SceneObject* created = engine().templates().instantiate(locationOfTemplates + std::to_string(index), at->position(),
                                                            at->rotation(), root ? &root->sceneObject() : nullptr);
    if (!created) return;
    manager->RoadSetTemplateList.push_back(created);
    if (!turningBack) {
        // A junction counts itself after the reset: it makes the counter 1, two more pieces make
        // it 3, and the next is a junction again.
        ++manager->totalRoadsGeneratedForJunction;
        manager->removeUnnecessaryRoads();
    }
    // Noted after trimming, so the maximum sees 2 live pieces and not the 3 held for a moment.
    manager->noteCreated(*created, index);
    created->setActive(true);
    switch (whichTrigger) {
    case 1: tc->disableBackTrigger(); break;
    case 0: tc->disableStraightTrigger(); break;
    case 2: tc->disableLeftTrigger(); break;
    default: tc->disableRightTrigger(); break;
    }
    if (PlayerController* p = PlayerController::instance) p->isPlayerCrossing = false;
}

} // namespace hh
