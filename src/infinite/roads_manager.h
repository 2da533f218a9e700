// RoadsManager: the road root of the infinite drive. It creates the start piece of the chosen
// environment and keeps the live pieces, oldest first; the exits' generators add and remove pieces.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace hh {

class SceneObject;

class RoadsManager : public Component {
public:
    static RoadsManager* instance;

    std::vector<Ref<SceneObject>> RoadSetTemplateList;
    int totalRoadsGeneratedForJunction = 0;
    std::string locationOfTemplates;

    /// The stored environment ("Desert" when none or an unknown one is stored).
    static std::string environment();

    void removeUnnecessaryRoads();
    void removeNewRoad();

    /// Pieces created since the scene started, the start piece included.
    int piecesCreated() const { return m_created; }
    int piecesAliveMax() const { return m_aliveMax; }
    /// The piece indexes created after the start piece, in order.
    const std::vector<int>& createdIndexes() const { return m_indexes; }
    void noteCreated(SceneObject& piece, int index);

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void destroyPiece(size_t at);
    int m_created = 0;
    int m_aliveMax = 0;
    std::vector<int> m_indexes;
};

} // namespace hh
