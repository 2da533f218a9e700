// CarAiIAutoGetNextPath: the route events of a waypoint traffic car. On each path it attaches the
// lane-change events of its road set (indicators, side checks) to the mover's waypoints, and at the
// end of the path hands the car to the next path that a forward ray finds on a "NextPath" marker,
// or removes the car when there is none.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>
#include <utility>
#include <vector>

namespace hh {

class CarAiController;
class SceneObject;
class WaypointPath;
class WaypointPathMover;

class CarAiIAutoGetNextPath : public Component {
public:
    enum class RouteOp { SRI, SLI, SRC, SLC, STC, STI };
    /// The lane-change table of a road set's tag and a path's name; empty when there is none.
    static const std::vector<std::pair<int, RouteOp>>& routeTable(const std::string& roadSetTag, const std::string& pathName);

    void startFindingNextPath() { m_findPath = true; }
    void moveToNextPath();
    void StartRightIndicator();
    void StartLeftIndicator();
    void StopRightLeftIndicator();
    void StartRightChecking();
    void StartLeftChecking();
    void StopRightLeftChecking();

    bool pathFound() const { return m_pathFound; }
    /// Attaches the events of the current path now (what the start routine does after 1 s).
    void attachRouteEvents();

    void awake() override;
    void start() override;
    void update() override;

private:
    Routine routeEventsAfter();
    void run(RouteOp op);

    bool m_findPath = false;
    bool m_pathFound = false;
    WaypointPathMover* m_refSplineScrpt = nullptr;
    CarAiController* m_car = nullptr;
    Ref<WaypointPath> m_nextPath;
    Ref<SceneObject> m_nextCarParent;
};

} // namespace hh
