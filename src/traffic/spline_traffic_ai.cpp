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
#include <limits>

namespace hh {

namespace {
// Metres behind a car's middle a vehicle must be wholly to count as following it: a car turning right
// swings a lane's width back as it rounds the corner.
constexpr float kBehindCar = 3.6f;
// Metres from the player's vehicle within which a car looks ahead at every physics step, and beyond
// which it looks at every fourth (every other between).
constexpr float kFullRateDistance = 60.0f;
constexpr float kQuarterRateDistance = 100.0f;
// Metres between the points of its way ahead a car looks at for the kept-clear vehicle, and half a
// car's width.
constexpr float kWayStep = 2.0f;
constexpr float kCarHalfWidth = 1.0f;
// Metres from the player's vehicle within which a car's wheels turn at every frame.
constexpr float kWheelsSeenDistance = 60.0f;
// Metres before a junction at which a car draws its way there, and the half length of its path round
// a corner (the corner's radius, near enough); a change of street without a corner is eased over
// kEaseLength. Lanes crossing farther than kFarthestCrossing from the junction's middle (streets
// meeting at a narrow angle) are joined at the middle.
constexpr float kTurnLead = 14.0f;
constexpr float kCornerHalf = 5.0f;
constexpr float kEaseLength = 6.0f;
constexpr float kFarthestCrossing = 6.0f;
} // namespace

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
    // Cars that look only every few steps do not all look at the same one.
    m_step = static_cast<unsigned>(std::abs(lastPosition.x) * 7.0f + std::abs(lastPosition.z) * 13.0f);
}

void SplineTrafficAI::onEnable() {
    ++s_liveChanges;
    if (useJunctions && pathFollower && m_nodeListener == 0) {
        m_nodeListener = pathFollower->addNodeListener([this](const auto& passed) { OnNode(passed); });
    }
}

void SplineTrafficAI::onDisable() {
    ++s_liveChanges;
    if (m_nodeListener != 0 && pathFollower) pathFollower->removeNodeListener(m_nodeListener);
    m_nodeListener = 0;
}

void SplineTrafficAI::fixedUpdate() {
    // A car far from the player's vehicle looks every other step (every fourth farther out), and one
    // standing behind something every third: a verdict a few steps late there is never seen (at
    // cruise speed 0.8 m later braking, of a 15 m look), and looking is most of what the traffic
    // costs. Near the vehicle (or with none known) every step.
    int every = 1;
    if (const Transform* player = keepClearOf.body.get()) {
        const Vec3 d = player->position() - transform().position();
        const float d2 = d.x * d.x + d.z * d.z;
        if (d2 > kFullRateDistance * kFullRateDistance) every = d2 > kQuarterRateDistance * kQuarterRateDistance ? 4 : 2;
        if (hitAtleastOnce && !m_junctionWait && pathFollower && pathFollower->speed() <= 0.0f) every = 3;
    }
    if (++m_step % every != 0) return;
    detect();
}

bool SplineTrafficAI::junctionOccupied() const {
    const Transform* body = keepClearOf.body.get();
    const PathFollower* f = pathFollower.get();
    const SplinePath* s = f ? f->spline() : nullptr;
    if (!body || !s || s->length() <= 0.0f) return false;
    // The junction looked at is at most junctionLookAhead along the way (so as far in a straight line):
    // a vehicle farther than that and junctionApproach beyond its box is in no junction the car meets.
    {
        const Vec3 d = body->position() - transform().position();
        const float reach = junctionLookAhead + junctionApproach + 2.0f * (keepClearOf.halfSize.x + keepClearOf.halfSize.y) +
                            glm::length(keepClearOf.centre);
        if (d.x * d.x + d.z * d.z > reach * reach) return false;
    }
    // The next junction along the way, or the street's end.
    const bool forward = f->direction() == PathDirection::Forward;
    const double p = f->unclipPercent(f->percent());
    double next = forward ? f->clipTo : f->clipFrom;
    for (const auto& n : s->nodes()) {
        if (forward ? (n.percent > p && n.percent < next) : (n.percent < p && n.percent > next)) next = n.percent;
    }
    // Once at the junction the car drives on through it rather than stop in the middle.
    const float toNext = static_cast<float>(std::abs(next - p)) * s->length();
    if (toNext > junctionLookAhead || toNext < junctionCommit) return false;
    // How near the vehicle's box comes to the junction's middle.
    const Vec3 centre = body->transformPoint(keepClearOf.centre);
    Vec3 along = body->forward(), across = body->right();
    along.y = across.y = 0.0f;
    const Vec3 junction = s->evaluate(next);
    const Vec3 toJunction = junction - centre;
    const float dx = std::max(std::abs(glm::dot(toJunction, across)) - keepClearOf.halfSize.x, 0.0f);
    const float dz = std::max(std::abs(glm::dot(toJunction, along)) - keepClearOf.halfSize.y, 0.0f);
    const float near2 = dx * dx + dz * dz;
    if (near2 >= junctionApproach * junctionApproach) return false;
    const Vec3 toCar = transform().position() - centre;
    if (near2 >= junctionRadius * junctionRadius) {
        // Not in it: only a vehicle under way towards it, or out of it towards the car, counts.
        const RigidBody* rb = keepClearOf.rigidBody.get();
        const Vec2 v = rb ? Vec2(rb->velocity().x, rb->velocity().z) : Vec2(0.0f);
        const auto towards = [&v](const Vec3& d) { return glm::dot(v, Vec2(d.x, d.z)) > glm::length(Vec2(d.x, d.z)) * 1.0f; };
        if (!towards(toJunction) && !towards(toCar)) return false;
    }
    // Wholly behind the car, it follows the car through: no reason to wait.
    const Vec3 ahead = transform().forward();
    const float front = -glm::dot(toCar, ahead) + keepClearOf.halfSize.y * std::abs(glm::dot(along, ahead)) +
                        keepClearOf.halfSize.x * std::abs(glm::dot(across, ahead));
    return front > -kBehindCar;
}

bool SplineTrafficAI::vehicleOnWayAhead() const {
    // The rays look straight ahead: round a bend they miss a vehicle standing in the lane until too
    // late to stop. The car's own way along its street is looked at for the kept-clear vehicle.
    const Transform* body = keepClearOf.body.get();
    const PathFollower* f = pathFollower.get();
    const SplinePath* s = f ? f->spline() : nullptr;
    if (!body || !s || s->length() <= 0.0f) return false;
    const Vec3 centre = body->transformPoint(keepClearOf.centre);
    const Vec3 d = centre - transform().position();
    const float reach = detectDistance + keepClearOf.halfSize.x + keepClearOf.halfSize.y;
    if (d.x * d.x + d.z * d.z > reach * reach) return false;
    Vec3 along = body->forward(), across = body->right();
    along.y = across.y = 0.0f;
    if (glm::length(along) < 1e-3f || glm::length(across) < 1e-3f) return false;
    along = glm::normalize(along);
    across = glm::normalize(across);
    for (float ahead = kWayStep; ahead <= detectDistance; ahead += kWayStep) {
        // Only across and along the vehicle counts: the placement's height changes nothing.
        const Vec3 q = f->positionAt(f->travel(f->percent(), ahead, f->direction())) - centre;
        if (std::abs(glm::dot(q, across)) < keepClearOf.halfSize.x + kCarHalfWidth &&
            std::abs(glm::dot(q, along)) < keepClearOf.halfSize.y + kWayStep * 0.5f)
            return true;
    }
    return false;
}

void SplineTrafficAI::detect() {
    if (!m_worldLooked) { // found once: a look-up by type costs more than the rays
        m_world = PhysicsWorld::find(engine());
        m_worldLooked = true;
    }
    PhysicsWorld* world = m_world;
    if (!world) return;
    m_junctionWait = junctionOccupied();
    if (m_junctionWait) { // the way is blocked whatever the rays would see
        hitAtleastOnce = true;
        return;
    }
    if (vehicleOnWayAhead()) {
        hitAtleastOnce = true;
        return;
    }
    // What the rays see: an obstacle always blocks; a light blocks while red or yellow and facing the
    // car. A light's green never clears an obstacle another ray saw, and within the window after the
    // car drove into a check volume (it is crossing), volumes are looked through.
    bool obstacle = false, stopForLight = false;
    RayQuery q;
    q.mask = toDetect;
    q.hitTriggers = true;
    if (!m_bodyLooked) {
        m_body = Ref<RigidBody>(getComponent<RigidBody>());
        m_bodyLooked = true;
    }
    q.ignoreBody = m_body.get();
    // Where the rays go; when nothing they could hit has its bounds near them, none is cast (most
    // cars, most steps: the next car is far ahead), and the verdict is the same: clear.
    // The ray points are fixed parts of the car: their place in the car's frame is read once, with
    // the box their rays sweep in that frame (for an unscaled car, where a metre there is a metre).
    const Transform& self = transform();
    if (!m_raysKnown || m_rayPointsSeen != rayPoints.size()) {
        m_raysKnown = true;
        m_rayPointsSeen = rayPoints.size();
        m_localRays = 0;
        m_raysLocal = true;
        Vec3 lo(1e30f), hi(-1e30f);
        for (const auto& point : rayPoints) {
            const SceneObject* p = point.get();
            if (!p || m_localRays == 3) continue;
            const Transform& t = p->transform();
            m_raysLocal = m_raysLocal && t.parent() == &self;
            m_rayFrom[m_localRays] = t.localPosition();
            m_rayDir[m_localRays] = t.localRotation() * kForward;
            const Vec3 to = m_rayFrom[m_localRays] + m_rayDir[m_localRays] * detectDistance;
            lo = glm::min(lo, glm::min(m_rayFrom[m_localRays], to));
            hi = glm::max(hi, glm::max(m_rayFrom[m_localRays], to));
            ++m_localRays;
        }
        m_rayBoxCentre = (lo + hi) * 0.5f;
        m_rayBoxHalf = (hi - lo) * 0.5f;
        m_rayBoxDistance = detectDistance;
    }
    // The car's own matrix, looked at where it is (a copy would wait on the stores that made it);
    // round a corner, a turned one.
    const Mat4* carMatrix = &self.localToWorldMatrix();
    Mat4 swung;
    Quat carRotation = self.rotation();
    const bool rounding = pathFollower && pathFollower->blending(); // on a curve between lanes
    if (rounding) {
        // Round a corner the rays look where the car is going, along the lane it joins as far as they
        // reach, not straight on over the other side of the road.
        Vec3 joinWay;
        const Vec3 join = pathFollower->blendEnd(&joinWay);
        const Vec3 position = self.position();
        const Vec3 aim = join + joinWay * std::max(kCornerHalf, detectDistance - glm::length(join - position)) - position;
        const Vec3 facing = self.forward();
        const float yaw = std::atan2(aim.x, aim.z) - std::atan2(facing.x, facing.z);
        if (aim.x * aim.x + aim.z * aim.z > 1.0f) {
            const Quat swing = glm::angleAxis(yaw, kUp);
            carRotation = swing * carRotation;
            swung = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(swing) * glm::translate(Mat4(1.0f), -position) * *carMatrix;
            carMatrix = &swung;
        }
    }
    const Mat4& carToWorld = *carMatrix;
    const glm::mat3 turn(carToWorld);
    const bool unscaled = self.unscaled();
    Vec3 lo, hi;
    if (m_raysLocal && unscaled && m_rayBoxDistance == detectDistance && m_localRays > 0) {
        // Where the rays could reach, from the car's pose alone: the rays themselves are worked out
        // only when something is there.
        const Vec3 centre = Vec3(carToWorld * Vec4(m_rayBoxCentre, 1.0f));
        const Vec3 extent = glm::mat3(glm::abs(turn[0]), glm::abs(turn[1]), glm::abs(turn[2])) * m_rayBoxHalf;
        lo = centre - extent;
        hi = centre + extent;
    } else {
        lo = Vec3(1e30f);
        hi = Vec3(-1e30f);
        for (const auto& point : rayPoints) {
            const SceneObject* p = point.get();
            if (!p) continue;
            const Vec3 from = p->transform().position();
            const Vec3 to = from + p->transform().forward() * detectDistance;
            lo = glm::min(lo, glm::min(from, to));
            hi = glm::max(hi, glm::max(from, to));
        }
    }
    if (lo.x > hi.x || !world->gatherInBox(lo, hi, q, m_candidates)) {
        hitAtleastOnce = false;
        return;
    }
    Vec3 from[3], dir[3];
    int rays = 0;
    if (m_raysLocal) {
        for (; rays < m_localRays; ++rays) {
            from[rays] = Vec3(carToWorld * Vec4(m_rayFrom[rays], 1.0f));
            dir[rays] = carRotation * m_rayDir[rays];
        }
    } else {
        for (const auto& point : rayPoints) {
            const SceneObject* p = point.get();
            if (!p || rays == 3) continue;
            from[rays] = p->transform().position();
            dir[rays] = p->transform().forward();
            ++rays;
        }
    }
    float carYaw = 0.0f;
    bool carYawKnown = false;
    const int ownLayer = sceneObject().layerIndex();
    const Vec3 ownForward = carRotation * kForward;
    for (int r = 0; r < rays; ++r) {
        ++m_rays;
        world->raycastAllAmong(from[r], dir[r], detectDistance, q, m_candidates, m_hits);
        bool firstVolume = true;
        for (const RaycastHit& h : m_hits) {
            const SceneObject* other = h.gameObject;
            if (!other) continue;
            if (!other->compareTag("trafficLightAICheck")) {
                // A car of the same kind coming the other way keeps to its own side of the road: seen
                // across a bend it is no reason to stop (both would wait for each other for ever).
                if (other->layerIndex() == ownLayer && glm::dot(other->transform().forward(), ownForward) < -0.5f) continue;
                // Two cars rounding corners of one junction at once (or turning back there) cross each
                // other's way: each drives on round its curve rather than both stopping in the middle.
                if (rounding && other->layerIndex() == ownLayer) {
                    const SplineTrafficAI* car = other->getComponentInParent<SplineTrafficAI>();
                    if (car && car != this && car->pathFollower && car->pathFollower->blending()) continue;
                }
                obstacle = true;
                break;
            }
            if (!firstVolume || trafficLightDetect) continue;
            firstVolume = false;
            // The volume's light and its turn, found once: a car sees the same volume step after step.
            if (m_volume.get() != other || m_volumeVersion != other->transform().worldVersion()) {
                m_volume = Ref<SceneObject>(const_cast<SceneObject*>(other));
                m_volumeVersion = other->transform().worldVersion();
                m_volumeLight = Ref<TrafficLightSystem>(other->getComponentInParent<TrafficLightSystem>());
                m_volumeYaw = wrapDegrees(other->transform().eulerAngles().y);
            }
            const TrafficLightSystem* light = m_volumeLight.get();
            if (!light) continue;
            const float volumeYaw = m_volumeYaw;
            if (!carYawKnown) {
                carYaw = wrapDegrees(transform().eulerAngles().y);
                carYawKnown = true;
            }
            // A volume facing the car (turned more than a right angle from it) belongs to the car's own light.
            if (std::abs(carYaw - volumeYaw) > 90.0f && (light->redLightBool || light->yellowLightBool)) stopForLight = true;
        }
        if (obstacle) break;
    }
    const bool verdict = obstacle || stopForLight;
    hitAtleastOnce = verdict;
}

void SplineTrafficAI::update() {
    // The wheels turn with the distance driven. Far from the player's vehicle they are too small to
    // see turn: the distance is kept and they catch up at once when the car comes near (turns about
    // one axis add up; about several they are turned every frame).
    const Vec3 pos = carWheels.empty() ? lastPosition : transform().position();
    if (pos != lastPosition) {
        m_wheelTravel += glm::length(pos - lastPosition);
        lastPosition = pos;
    }
    if (m_wheelTravel > 0.0f) {
        const int axes = (multiple.x != 0.0f) + (multiple.y != 0.0f) + (multiple.z != 0.0f);
        bool seen = axes > 1;
        if (!seen) {
            const Transform* player = keepClearOf.body.get();
            const Vec3 d = player ? player->position() - pos : Vec3(0.0f);
            seen = d.x * d.x + d.z * d.z <= kWheelsSeenDistance * kWheelsSeenDistance;
        }
        if (seen) {
            const Quat turn = eulerToQuat(multiple * m_wheelTravel); // the same turn for every wheel
            for (auto& w : carWheels) {
                if (Transform* t = w ? &w->transform() : nullptr) t->setLocalRotation(t->localRotation() * turn);
            }
            m_wheelTravel = 0.0f;
        }
    }
    if (useJunctions && pathFollower && pathFollower->spline()) {
        if (m_turn.node && m_turn.spline != pathFollower->spline()) m_turn = {}; // put elsewhere meanwhile
        if (!m_turn.node) {
            // The street's junctions are looked through again only once the car may have come within
            // the lead of the next one (or is on another street, or going the other way).
            const PathFollower& f = *pathFollower;
            const double at = f.unclipPercent(f.percent());
            const bool same = m_scan.spline == f.spline() && m_scan.direction == f.direction();
            if (!same || static_cast<float>(std::abs(at - m_scan.at)) * f.spline()->length() >= m_scan.againIn) {
                m_scan = {f.spline(), f.direction(), at, planTurn()};
            }
        }
        if (m_turn.node) {
            const float to = metresTo(m_turn.nodePercent);
            if (m_turn.drivesOn) {
                if (to < 0.0f) m_turn = {};
            } else if (to <= m_turn.leaveAt) {
                takeTurn(m_turn.leaveAt - to);
            }
        }
    }
    // Turning round where the street ends is signalled from a few metres before it (to the left: the
    // car swings across the road), as a turn at a junction is from its plan, until the curve is done.
    const bool turningAtJunction = m_turn.node && !m_turn.drivesOn;
    const bool onCurve = pathFollower && pathFollower->blending();
    const bool turningRound = !turningAtJunction && !onCurve && comingToTurnRound();
    if (turningRound && !m_indicating) {
        LeftIndicator();
        m_indicating = true;
    }
    if (m_indicating && !turningAtJunction && !onCurve && !turningRound) {
        ResetIndicators();
        m_indicating = false;
    }
    if (RecentCollision) return;
    if (hitAtleastOnce) ReduceSpeed();
    else IncreaseSpeed();
}

bool SplineTrafficAI::comingToTurnRound() const {
    const PathFollower* follower = pathFollower.get();
    if (!follower) return false;
    const PathFollower& f = *follower;
    const SplinePath* s = f.spline();
    if (!s || f.endBehaviour != PathFollower::EndBehaviour::TurnBack || !f.turnBackOnCurve || f.placement().offset.x == 0.0f)
        return false;
    const double p = f.unclipPercent(f.percent());
    const double left = f.direction() == PathDirection::Forward ? f.clipTo - p : p - f.clipFrom;
    return static_cast<float>(left) * s->length() <= kTurnLead;
}

float SplineTrafficAI::metresTo(double nodePercent) const {
    const PathFollower& f = *pathFollower;
    const SplinePath* s = f.spline();
    const double ahead = (nodePercent - f.unclipPercent(f.percent())) * (f.direction() == PathDirection::Forward ? 1.0 : -1.0);
    return static_cast<float>(ahead) * (s ? s->length() : 0.0f);
}

int SplineTrafficAI::chooseConnection(const PathNode& node, size_t from) {
    const auto& c = node.connections();
    if (c.size() < 2 || !pathFollower) return -1;
    const SplinePath* s = c[from].spline.get();
    const double percent = s ? pathFollower->clipPercent(s->percentOfPoint(c[from].pointIndex)) : 0.5;
    size_t a = static_cast<size_t>(engine().random().range(0, static_cast<int>(c.size())));
    if (a == from && (percent < 0.05 || percent > 0.95)) ++a; // at the street's end: another street
    if (a >= c.size() || a == from) return -1;
    return static_cast<int>(a);
}

float SplineTrafficAI::planTurn() {
    const PathFollower& f = *pathFollower;
    const SplinePath* s = f.spline();
    // The nearest junction ahead on the car's part of the street.
    const SplinePath::NodeAt* next = nullptr;
    float nextAt = std::numeric_limits<float>::infinity();
    for (const auto& n : s->nodes()) {
        if (!n.node || n.percent < f.clipFrom || n.percent > f.clipTo) continue;
        const float to = metresTo(n.percent);
        if (to > 0.0f && to <= nextAt) {
            next = &n;
            nextAt = to;
        }
    }
    if (!next) return nextAt;
    if (nextAt > kTurnLead) return nextAt - kTurnLead;
    if (next->node.get() == m_turnedAt.get()) return nextAt; // past it, the next one is looked for
    plan(*next);
    return 0.0f;
}

void SplineTrafficAI::plan(const SplinePath::NodeAt& at) {
    const PathFollower& f = *pathFollower;
    const SplinePath* s = f.spline();
    PathNode& node = *at.node;
    const auto& c = node.connections();
    const size_t from = node.indexOf(s, at.pointIndex);
    if (from == c.size()) return;
    PlannedTurn plan;
    plan.node = Ref<PathNode>(&node);
    plan.spline = s;
    plan.nodePercent = at.percent;
    const int to = chooseConnection(node, from);
    if (to < 0 || !c[static_cast<size_t>(to)].spline) {
        plan.drivesOn = true;
        m_turn = plan;
        return;
    }
    plan.to = static_cast<size_t>(to);
    // The two lanes on the ground: this one, and the one the car will keep to on the other street
    // (the same side of the road; the offset mirrored when that street runs the other way).
    const SplinePath& other = *c[plan.to].spline;
    const int otherPoint = c[plan.to].pointIndex;
    const Vec3 fa = s->forwardAtPoint(at.pointIndex), fb = other.forwardAtPoint(otherPoint);
    // The way along the other street: into it where the junction is one of its ends; otherwise the
    // way it runs, reversed when it runs against the car (right-angled streets make that a toss-up
    // of rounding, and an end then sends the car out of the street, to turn round in the junction).
    const float dirA = f.direction() == PathDirection::Forward ? 1.0f : -1.0f;
    float dirB = glm::dot(fa, fb) < 0.0f ? -dirA : dirA;
    if (otherPoint == 0) dirB = 1.0f;
    else if (otherPoint == other.pointCount() - 1) dirB = -1.0f;
    // The same side of the road: the offset to the right of the car's way is kept.
    const float offA = f.placement().offset.x, offB = offA * dirA * dirB;
    plan.direction = dirB > 0.0f ? PathDirection::Forward : PathDirection::Backward;
    plan.offset = offB;
    const auto ground = [](const Vec3& v) { return Vec2(v.x, v.z); };
    const auto rightOf = [](const Vec3& fwd) { return glm::normalize(Vec2(fwd.z, -fwd.x) + Vec2(1e-9f, 0.0f)); };
    const Vec2 dA = glm::normalize(ground(fa) + Vec2(1e-9f, 0.0f)) * dirA;
    const Vec2 dB = glm::normalize(ground(fb) + Vec2(1e-9f, 0.0f)) * dirB;
    const Vec2 pA = ground(s->points()[static_cast<size_t>(at.pointIndex)]) + rightOf(fa) * offA;
    const Vec2 pB = ground(other.points()[static_cast<size_t>(otherPoint)]) + rightOf(fb) * offB;
    const auto cross = [](Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; };
    const float turn = cross(dA, dB); // below zero to the right
    plan.corner = kEaseLength;
    if (std::abs(turn) > 0.3f) {
        // Where the lanes cross, in metres past the junction along each way; the car leaves its lane
        // a corner's half length before that and joins the other as far after it.
        const Vec2 w = pB - pA;
        const float alongA = cross(w, dB) / turn, alongB = cross(w, dA) / turn;
        if (std::abs(alongA) < kFarthestCrossing && std::abs(alongB) < kFarthestCrossing) {
            plan.leaveAt = kCornerHalf - alongA;
            plan.joinAt = alongB - kCornerHalf;
            plan.corner = 2.0f * kCornerHalf;
        }
        ResetIndicators(); // one side only, whatever was on before the plan
        if (turn < 0.0f) RightIndicator();
        else LeftIndicator();
        m_indicating = true;
    }
    // Never beyond the end of the street (the car would turn back there first).
    plan.leaveAt = std::max(plan.leaveAt, 1.0f);
    m_turn = plan;
}

void SplineTrafficAI::takeTurn(float late) {
    const PlannedTurn plan = m_turn;
    m_turn = {};
    PathFollower& f = *pathFollower;
    const PathNode* node = plan.node.get();
    if (!node) return;
    const PathNode::Connection& to = node->connections()[plan.to];
    SplinePath* toSpline = to.spline.get();
    if (!toSpline) return;
    const Vec3 startAt = transform().position(), startWay = transform().forward();
    f.setSpline(toSpline);
    PathFollower::Placement placement = f.placement();
    placement.offset.x = plan.offset;
    f.setPlacement(placement);
    f.setDirection(plan.direction);
    const double nodePercent = toSpline->percentOfPoint(to.pointIndex);
    const double q = f.clipPercent(nodePercent);
    const float along = plan.joinAt + late;
    f.setPercent(along >= 0.0f ? f.travel(q, along, f.direction()) : f.travel(q, -along, opposite(f.direction())));
    // Joined short of the junction's point on this street: passing it is not another junction.
    m_turnedAt = Ref<PathNode>(metresTo(nodePercent) > 0.01f ? const_cast<PathNode*>(node) : nullptr);
    f.blendFrom(startAt, startWay, std::max(plan.corner - late, 0.5f));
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
    playerContact(&other.sceneObject(), true);
}

void SplineTrafficAI::onTriggerExit(Collider& other) { playerContact(&other.sceneObject(), false); }

void SplineTrafficAI::onCollisionEnter(const Collision& collision) { playerContact(collision.gameObject, true); }

void SplineTrafficAI::onCollisionExit(const Collision& collision) { playerContact(collision.gameObject, false); }

void SplineTrafficAI::playerContact(const SceneObject* other, bool begins) {
    if (!other) return;
    bool player = other->compareTag("Player");
    for (const Transform* t = other->transform().parent(); t && !player; t = t->parent()) player = t->sceneObject().compareTag("Player");
    if (!player) return;
    // The vehicle touches with several parts at once (chassis, body): one contact while any of them does.
    if (!begins) {
        m_playerParts = std::max(0, m_playerParts - 1);
        return;
    }
    if (m_playerParts++ > 0) return;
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
    if (node == m_turnedAt.get()) { // the junction it has just turned at, passed on the new street
        m_turnedAt = {};
        return;
    }
    if (node == m_turn.node.get()) { // planned on the way here
        if (m_turn.drivesOn) m_turn = {};
        else takeTurn(std::max(0.0f, m_turn.leaveAt - metresTo(m_turn.nodePercent)));
        return;
    }
    // Come upon without a plan (placed right before it): the way is drawn here, the car put on it.
    const auto& c = node->connections();
    if (c.size() < 2) return;
    size_t from = node->indexOf(pathFollower->spline(), p);
    if (from == c.size()) from = 0; // none matches: the first
    const int a = chooseConnection(*node, from);
    if (a >= 0) SwitchSpline(c[from], c[static_cast<size_t>(a)]);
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
        f.setDirection(opposite(f.direction()));
    }
    f.setPercent(f.travel(q, d, f.direction()));
}

} // namespace hh
