/*
 * Owns the list of live road pieces and the record of what was created. start puts down the first
 * piece, and from then on generators append to the list and call the removal methods, which rely
 * on its order from oldest to newest.
 */
#include "infinite/roads_manager.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/templates.h"
#include "progress/prefs_manager.h"

#include <algorithm>

namespace hh {

RoadsManager* RoadsManager::instance = nullptr;

std::string RoadsManager::environment() {
    const std::string stored = PrefsManager::GetInfiniteDriveLocation();
    // The name becomes part of a template path, so only these four are let through.
    for (const char* e : {"Desert", "Forest", "City", "Snow"})
        if (stored == e) return stored;
    return "Desert";
}

void RoadsManager::awake() { instance = this; }

void RoadsManager::onDestroy() {
    // A newer manager may already have replaced this one, and its pointer must survive.
    if (instance == this) instance = nullptr;
}

void RoadsManager::start() {
    locationOfTemplates = "RoadSetsTemplates/" + environment() + "/RoadSetStart";
    SceneObject* piece = engine().templates().instantiate(locationOfTemplates, transform().position(),
                                                          transform().rotation(), &sceneObject());
    if (!piece) return;
    RoadSetTemplateList.push_back(piece);
    // Index -1 counts the start piece as created but keeps it out of the index list.
    noteCreated(*piece, -1);
}

void RoadsManager::noteCreated(SceneObject&, int index) {
    ++m_created;
    if (index >= 0) m_indexes.push_back(index);
    const int alive = static_cast<int>(RoadSetTemplateList.size());
    m_aliveMax = std::max(m_aliveMax, alive);
}

void RoadsManager::destroyPiece(size_t at) {
    if (at >= RoadSetTemplateList.size()) return;
    if (SceneObject* o = RoadSetTemplateList[at].get())
        if (!o->isDestroyedOrDying()) engine().destroy(*o);
    // The entry goes even if its object is already gone, so the list does not keep dead pieces.
    RoadSetTemplateList.erase(RoadSetTemplateList.begin() + static_cast<std::ptrdiff_t>(at));
}

void RoadsManager::removeUnnecessaryRoads() {
    if (RoadSetTemplateList.size() > 2) destroyPiece(0);
}

// With two live pieces slot 1 is the newest; with one, nothing happens.
void RoadsManager::removeNewRoad() { destroyPiece(1); }

} // namespace hh
