#include "traffic/spline_traffic_ai.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/light.h"
#include "traffic/flare_blinker.h"
#include "traffic/traffic_light_system.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hh {

SplineTrafficAI::SplineTrafficAI() {
    registerMethod("CloseTrafficLightDetect", [this] { CloseTrafficLightDetect(); });
    registerMethod("ResetIntensity", [this] { ResetIntensity(); });
}

void SplineTrafficAI::setUp() {
    SceneObject& car = sceneObject();
    auto child = [&car](const char* name) { return car.findChild(name); };
    const char* wheels[] = {"Wheel_Front_L", "Wheel_Front_R", "Wheel_Rear_L", "Wheel_Rear_R"};
    if (child(wheels[0]) && child(wheels[1]) && child(wheels[2]) && child(wheels[3])) {
        for (const char* w : wheels) carWheels.emplace_back(child(w));
    }
    const char* rays[] = {"RaycastPoint_Center(Clone)", "RaycastPoint_Right(Clone)", "RaycastPoint_Left(Clone)"};
    if (child(rays[0]) && child(rays[1]) && child(rays[2])) {
        for (const char* r : rays) rayPoints.emplace_back(child(r));
    } else {
        const float yaws[] = {0.0f, 5.0f, -5.0f};
        for (int i = 0; i < 3; ++i) {
            SceneObject& p = car.scene().createObject(rays[i], &car);
            p.transform().setPosition(car.transform().position() + kUp * 0.5f);
            p.transform().setRotation(car.transform().rotation() * eulerToQuat({0.0f, yaws[i], 0.0f}));
            rayPoints.emplace_back(&p);
        }
    }
    pathFollower = Ref<PathFollower>(car.getComponent<PathFollower>());
    auto blinker = [&](const char* name) {
        SceneObject* o = child(name);
        return Ref<FlareBlinker>(o ? o->getComponent<FlareBlinker>() : nullptr);
    };
    rightIndicatorFront = blinker("RightIndicatorFront");
    leftIndicatorFront = blinker("LeftIndicatorFront");
    rightIndicatorBack = blinker("RightIndicatorBack");
    leftIndicatorBack = blinker("LeftIndicatorBack");
    headLights = Ref<SceneObject>(child("HeadLights"));
    SceneObject* br = child("BrakeLightRight");
    SceneObject* bl = child("BrakeLightLeft");
    brakeLightsRight = Ref<Light>(br ? br->getComponent<Light>() : nullptr);
    brakeLightLeft = Ref<Light>(bl ? bl->getComponent<Light>() : nullptr);
}

void SplineTrafficAI::LeftIndicator() {
    if (leftIndicatorBack) leftIndicatorBack->setEnabled(true);
    if (leftIndicatorFront) leftIndicatorFront->setEnabled(true);
}
void SplineTrafficAI::RightIndicator() {
    if (rightIndicatorBack) rightIndicatorBack->setEnabled(true);
    if (rightIndicatorFront) rightIndicatorFront->setEnabled(true);
}
void SplineTrafficAI::ResetIndicators() {
    for (auto* b : {&rightIndicatorFront, &rightIndicatorBack, &leftIndicatorFront, &leftIndicatorBack}) {
        if (*b) (*b)->setEnabled(false);
    }
}
void SplineTrafficAI::BrakeLightsOn() {
    if (brakeLightLeft) brakeLightLeft->setEnabled(true);
    if (brakeLightsRight) brakeLightsRight->setEnabled(true);
}
void SplineTrafficAI::BrakeLightsOff() {
    if (brakeLightLeft) brakeLightLeft->setEnabled(false);
    if (brakeLightsRight) brakeLightsRight->setEnabled(false);
}
bool SplineTrafficAI::brakeLampsOn() const { return brakeLightsRight && brakeLightsRight->enabled(); }

void SplineTrafficAI::start() {
    if (pathFollower) originalSpeed = pathFollower->speed();
    if (!_headLightOn && headLights) headLights->setActive(false);
    ResetIndicators();
    BrakeLightsOff();
    lastPosition = transform().position();
}

void SplineTrafficAI::onEnable() {
    if (useJunctions && pathFollower && m_nodeListener == 0) {
        m_nodeListener = pathFollower->addNodeListener([this](const auto& passed) { OnNode(passed); });
    }
}

void SplineTrafficAI::onDisable() {
    if (m_nodeListener != 0 && pathFollower) pathFollower->removeNodeListener(m_nodeListener);
    m_nodeListener = 0;
}

void SplineTrafficAI::fixedUpdate() { detect(); }

void SplineTrafficAI::detect() {
    PhysicsWorld* world = PhysicsWorld::find(engine());
    if (!world) return;
    // What the rays see: an obstacle always blocks; a light blocks while red or yellow and facing the
    // car. A light's green never clears an obstacle another ray saw, and within the window after the
    // car drove into a check volume (it is crossing), volumes are looked through.
    bool obstacle = false, stopForLight = false;
    RayQuery q;
    q.mask = toDetect;
    q.hitTriggers = true;
    q.ignoreBody = getComponent<RigidBody>();
    const float carYaw = wrapDegrees(transform().eulerAngles().y);
    for (const auto& point : rayPoints) {
        const SceneObject* p = point.get();
        if (!p) continue;
        ++m_rays;
        world->raycastAll(p->transform().position(), p->transform().forward(), detectDistance, q, m_hits);
        bool firstVolume = true;
        for (const RaycastHit& h : m_hits) {
            const SceneObject* other = h.gameObject;
            if (!other) continue;
            if (!other->compareTag("trafficLightAICheck")) {
                obstacle = true;
                break;
            }
            if (!firstVolume || trafficLightDetect) continue;
            firstVolume = false;
            const TrafficLightSystem* light = other->getComponentInParent<TrafficLightSystem>();
            if (!light) continue;
            const float volumeYaw = wrapDegrees(other->transform().eulerAngles().y);
            // A volume facing the car (turned more than a right angle from it) belongs to the car's own light.
            if (std::abs(carYaw - volumeYaw) > 90.0f && (light->redLightBool || light->yellowLightBool)) stopForLight = true;
        }
        if (obstacle) break;
    }
    const bool verdict = obstacle || stopForLight;
    hitAtleastOnce = verdict;
}

void SplineTrafficAI::update() {
    const Vec3 pos = transform().position();
    if (pos != lastPosition) {
        const float moved = glm::length(pos - lastPosition);
        for (auto& w : carWheels) {
            if (w) w->transform().rotateLocal(multiple * moved);
        }
        lastPosition = pos;
    }
    if (RecentCollision) return;
    if (hitAtleastOnce) ReduceSpeed();
    else IncreaseSpeed();
}

void SplineTrafficAI::ReduceSpeed() {
    if (!pathFollower) return;
    pathFollower->setSpeed(pathFollower->speed() - reductionSpeed);
    if (!brakeLampsOn()) BrakeLightsOn();
}

void SplineTrafficAI::IncreaseSpeed() {
    if (!pathFollower) return;
    if (pathFollower->speed() < originalSpeed) {
        pathFollower->setSpeed(pathFollower->speed() + increaseSpeed);
        if (brakeLampsOn()) BrakeLightsOff();
    }
}

void SplineTrafficAI::onTriggerEnter(Collider& other) {
    if (other.sceneObject().compareTag("trafficLightAICheck")) {
        trafficLightDetect = true;
        invoke("CloseTrafficLightDetect", 10.0);
        return;
    }
    // A car whose body is a trigger meets the player's vehicle this way.
    playerContact(&other.sceneObject());
}

void SplineTrafficAI::onCollisionEnter(const Collision& collision) { playerContact(collision.gameObject); }

void SplineTrafficAI::playerContact(const SceneObject* other) {
    if (!other) return;
    bool player = other->compareTag("Player");
    for (const Transform* t = other->transform().parent(); t && !player; t = t->parent()) player = t->sceneObject().compareTag("Player");
    if (!player) return;
    ++m_playerContacts;
    if (RecentCollision) return;
    RecentCollision = true;
    if (headLights) headLights->setActive(true);
    if (pathFollower) pathFollower->setSpeed(0.0f);
    invoke("ResetIntensity", 5.0);
    onPlayerHit.invoke();
}

void SplineTrafficAI::ResetIntensity() {
    if (!_headLightOn && headLights) headLights->setActive(false);
    BrakeLightsOff();
    ResetIndicators();
    RecentCollision = false;
}

void SplineTrafficAI::OnNode(const std::vector<PathFollower::NodePass>& passed) {
    if (passed.empty() || !pathFollower) return;
    PathNode* node = passed.front().node;
    const int p = passed.front().pointIndex;
    if (!node) return;
    engine().log().debug("Reached node " + node->name() + " connected at point " + std::to_string(p));
    const auto& c = node->connections();
    if (c.size() < 2) return;
    size_t from = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i].spline.get() == pathFollower->spline() && c[i].pointIndex == p) {
            from = i;
            break;
        }
    }
    size_t a = static_cast<size_t>(engine().random().range(0, static_cast<int>(c.size())));
    const double percent = pathFollower->percent();
    if (a == from && (percent < 0.05 || percent > 0.95)) {
        ++a;
        if (a >= c.size()) return;
    }
    SwitchSpline(c[from], c[a]);
}

void SplineTrafficAI::SwitchSpline(const PathNode::Connection& from, const PathNode::Connection& to) {
    PathFollower& f = *pathFollower;
    SplinePath* fromSpline = from.spline.get();
    SplinePath* toSpline = to.spline.get();
    if (!fromSpline || !toSpline) return;
    const float d = fromSpline->lengthBetween(fromSpline->percentOfPoint(from.pointIndex), f.unclipPercent(f.percent()));
    f.setSpline(toSpline);
    const double q = f.clipPercent(toSpline->percentOfPoint(to.pointIndex));
    if (glm::dot(fromSpline->forwardAtPoint(from.pointIndex), toSpline->forwardAtPoint(to.pointIndex)) < 0.0f) {
        PathFollower::Placement mirrored = f.placement();
        mirrored.offset.x = -mirrored.offset.x;
        f.setPlacement(mirrored);
        f.setDirection(f.direction() == PathDirection::Forward ? PathDirection::Backward : PathDirection::Forward);
    }
    f.setPercent(f.travel(q, d, f.direction()));
}

} // namespace hh
