/*
 * Carries a traffic car from one waypoint path to the next through callbacks on the mover's
 * waypoints. One second after each path starts, attachRouteEvents() hooks in the lane-change
 * operations plus two fixed events near the end: the first sets m_findPath, which makes update()
 * cast rays until a next path is stored, and the second has moveToNextPath() switch to it. The
 * lane-change operations only forward to CarAiController. awake() must run first, since it fetches
 * both components and registers the delayed removal.
 */
#include "infinite/car_ai_auto_get_next_path.h"

#include "infinite/car_ai_controller.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics_world.h"
#include "platform/paths/waypoint_path_mover.h"

#include <limits>
#include <map>

namespace hh {

namespace {
using Op = CarAiIAutoGetNextPath::RouteOp;
using Table = std::vector<std::pair<int, Op>>;

// Pairs of waypoint index and operation, in rising index order, which attachRouteEvents() relies
// on when it stops at the first index beyond the path. Here the right indicator starts at point
// 13, the right check runs from 18 to 19, and the indicator stops at 22.
const Table kSet0Path1 = {{13, Op::SRI}, {18, Op::SRC}, {19, Op::STC}, {22, Op::STI}, {34, Op::SLI}, {40, Op::SLC},
                          {41, Op::STC}, {43, Op::STI}, {55, Op::SRI}, {60, Op::SRC}, {61, Op::STC}, {63, Op::STI},
                          {75, Op::SLI}, {80, Op::SLC}, {81, Op::STC}, {83, Op::STI}};
const Table kSet1Path2 = {{6, Op::SLI},  {13, Op::SLC}, {14, Op::STC}, {16, Op::STI}, {25, Op::SRI}, {30, Op::SRC},
                          {31, Op::STC}, {33, Op::STI}, {47, Op::SLI}, {51, Op::SLC}, {52, Op::STC}, {53, Op::STI},
                          {54, Op::SRI}, {57, Op::SRC}, {58, Op::STC}, {59, Op::STI}};
const Table kSet2Path1 = {{3, Op::SRI}, {8, Op::SRC}, {9, Op::STC}, {11, Op::STI}, {27, Op::SLI}, {31, Op::SLC}, {32, Op::STC}, {34, Op::STI}};
const Table kSet2Path2 = {{9, Op::SLI}, {13, Op::SLC}, {14, Op::STC}, {16, Op::STI}, {39, Op::SRI}, {43, Op::SRC}, {44, Op::STC}, {46, Op::STI}};
const Table kNone;

// "Path1" also matches "Path1#1" and "Path1#2", but not "Path1#3".
bool isPathOf(const std::string& name, const char* base) {
    const std::string b(base);
    return name == b || name == b + "#1" || name == b + "#2";
}
} // namespace

const Table& CarAiIAutoGetNextPath::routeTable(const std::string& tag, const std::string& name) {
    if (tag == "RoadSet0" && isPathOf(name, "Path1")) return kSet0Path1;
    if (tag == "RoadSet1" && isPathOf(name, "Path2")) return kSet1Path2;
    if (tag == "RoadSet2" && isPathOf(name, "Path1")) return kSet2Path1;
    if (tag == "RoadSet2" && isPathOf(name, "Path2")) return kSet2Path2;
    return kNone;
}

void CarAiIAutoGetNextPath::awake() {
    m_refSplineScrpt = getComponent<WaypointPathMover>();
    m_car = getComponent<CarAiController>();
    if (m_refSplineScrpt) {
        // A car still standing at the end of its path after its events had no next path to take.
        Ref<CarAiIAutoGetNextPath> self(*this);
        // The callback holds a Ref rather than a bare pointer, so a call after this component is
        // gone finds null and does nothing.
        m_refSplineScrpt->onPathEnd.add([self] {
            CarAiIAutoGetNextPath* c = self.get();
            if (c && !c->sceneObject().isDestroyedOrDying()) c->engine().destroy(c->sceneObject());
        });
    }
    // Registered by name because moveToNextPath() calls it through invoke(); without a player the
    // car stays.
    registerMethod("deleteIfnotFindPath", [this] {
        SceneObject* p = engine().findWithTag("Player");
        if (p && glm::length(p->transform().position() - transform().position()) > 250.0f && !sceneObject().isDestroyedOrDying())
            engine().destroy(sceneObject());
    });
}

void CarAiIAutoGetNextPath::start() { startRoutine(routeEventsAfter()); }

Routine CarAiIAutoGetNextPath::routeEventsAfter() {
    co_await waitForSeconds(1.0);
    attachRouteEvents();
}

// Adds to whatever events the waypoints already hold, so a second call on the same path would
// double them; moveToNextPath() clears the list before scheduling it again.
void CarAiIAutoGetNextPath::attachRouteEvents() {
    WaypointPathMover* mv = m_refSplineScrpt;
    WaypointPath* path = mv ? mv->path.get() : nullptr;
    if (!path) return;
    const int n = path->count();
    while (static_cast<int>(mv->waypointEvents.size()) < n) mv->waypointEvents.emplace_back();
    Ref<CarAiIAutoGetNextPath> self(*this);
    const auto at = [&](int index, std::function<void(CarAiIAutoGetNextPath&)> fn) {
        if (index < 0 || index >= n) return false;
        mv->waypointEvents[static_cast<size_t>(index)].add([self, fn] {
            if (CarAiIAutoGetNextPath* c = self.get()) fn(*c);
        });
        return true;
    };
    // On a path of 90 points the search starts at point 88 and the switch comes at 89. On a
    // one-point path index -1 is refused and only the switch is attached.
    at(n - 2, [](CarAiIAutoGetNextPath& c) { c.startFindingNextPath(); });
    at(n - 1, [](CarAiIAutoGetNextPath& c) { c.moveToNextPath(); });
    // The road set is the car's grandparent (road set, "Cars", car).
    const Transform* parent = transform().parent();
    const Transform* roadSet = parent ? parent->parent() : nullptr;
    if (!roadSet) return;
    for (const auto& [index, op] : routeTable(roadSet->sceneObject().tag, path->sceneObject().name)) {
        const RouteOp o = op;
        if (!at(index, [o](CarAiIAutoGetNextPath& c) { c.run(o); })) break;
    }
}

void CarAiIAutoGetNextPath::run(RouteOp op) {
    switch (op) {
    case RouteOp::SRI: StartRightIndicator(); break;
    case RouteOp::SLI: StartLeftIndicator(); break;
    case RouteOp::SRC: StartRightChecking(); break;
    case RouteOp::SLC: StartLeftChecking(); break;
    case RouteOp::STC: StopRightLeftChecking(); break;
    case RouteOp::STI: StopRightLeftIndicator(); break;
    }
}

void CarAiIAutoGetNextPath::StartRightIndicator() {
    if (m_car) m_car->startRightIndicatorBlinking();
}
void CarAiIAutoGetNextPath::StartLeftIndicator() {
    if (m_car) m_car->startLeftIndicatorBlinking();
}
void CarAiIAutoGetNextPath::StopRightLeftIndicator() {
    if (!m_car) return;
    m_car->stopLeftIndicatorBlinking();
    m_car->stopRightIndicatorBlinking();
}
void CarAiIAutoGetNextPath::StartRightChecking() {
    if (m_car) m_car->startCheckingRight = true;
}
void CarAiIAutoGetNextPath::StartLeftChecking() {
    if (m_car) m_car->startCheckingLeft = true;
}
void CarAiIAutoGetNextPath::StopRightLeftChecking() {
    if (!m_car) return;
    m_car->startCheckingLeft = false;
    m_car->startCheckingRight = false;
}

void CarAiIAutoGetNextPath::update() {
    if (!m_findPath) return;
    PhysicsWorld* world = PhysicsWorld::find(engine());
    if (!world) return;
    RayQuery q;
    q.mask = engine().layers().mask({"NextPath"});
    q.hitTriggers = true;
    RaycastHit hit;
    // On a miss or an incomplete hierarchy m_findPath stays set, so the search repeats on the next
    // frame.
    if (!world->raycast(transform().position() + Vec3(0.0f, 1.0f, 0.0f), transform().forward(), 100000.0f, q, hit) || !hit.gameObject)
        return;
    const Transform& marker = hit.gameObject->transform();
    // Climbs from the marker to its path, then two levels up to the road set, whose "Cars" child
    // will become the car's parent.
    const Transform* pathT = marker.parent();
    WaypointPath* next = pathT ? pathT->sceneObject().getComponent<WaypointPath>() : nullptr;
    const Transform* g = pathT ? pathT->parent() : nullptr;
    const Transform* set = g ? g->parent() : nullptr;
    const Transform* cars = set ? set->find("Cars") : nullptr;
    if (!next || !cars) return;
    m_findPath = false;
    m_pathFound = true;
    m_nextPath = next;
    m_nextCarParent = &cars->sceneObject();
}

void CarAiIAutoGetNextPath::moveToNextPath() {
    WaypointPathMover* mv = m_refSplineScrpt;
    if (!m_pathFound || !mv || !m_nextPath || !m_nextCarParent) {
        if (!sceneObject().isDestroyedOrDying()) engine().destroy(sceneObject());
        return;
    }
    m_pathFound = false;
    mv->path = m_nextPath;
    mv->stop();
    mv->moveOnStart = false;
    mv->moveToStartPoint = true;
    // The new parent also decides which table attachRouteEvents() picks, because it reads the road
    // set's tag from the car's grandparent.
    transform().setParent(&m_nextCarParent->transform(), true);
    mv->startPoint = 1;
    // The old events must go before the mover starts, or they would fire at the same indices on
    // the new path.
    mv->clearWaypointEvents();
    mv->startMove();
    startRoutine(routeEventsAfter());
    invoke("deleteIfnotFindPath", 0.5);
}

} // namespace hh
