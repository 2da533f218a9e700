/*
 * Each update turns the world into one road coordinate, with distance measured from the start of
 * the piece under the vehicle and a lateral offset across it. Traffic from every live piece is
 * placed in that coordinate first, because lane choice, following distance and signal stops all
 * compare against it. The chosen lane then fixes which vehicle limits the speed, and a slowly
 * moving lateral offset fixes where to steer. Lane, offset and the time of the next permitted lane
 * change carry over between updates; the rest is rebuilt.
 */
#include "autoplay/highway_bot.h"

#include "infinite/car_ai_controller.h"
#include "infinite/red_light_status.h"
#include "infinite/road_piece_shape.h"
#include "infinite/roads_manager.h"
#include "infinite/traffic_light_junction.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/paths/waypoint_path_mover.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "scenes/infinite_scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace hh {

namespace {

using namespace highway;

struct Other {
    float s;      // along the road, relative to the bot's piece start
    float halfLength;
    float speed;  // m/s
    float lanes[2]; // how much it stands in the inner and outer lane (0 or 1), now or soon
};

float laneCentre(int lane) { return lane == 0 ? kForwardInner : kForwardOuter; }

/// Whether lateral `x` lies in forward lane `lane`.
bool inLane(float x, int lane, float halfWidth) { return std::fabs(x - laneCentre(lane)) < 1.75f + halfWidth - 0.3f; }

} // namespace

// Withdraws the input that update() sets, since no further update will replace it while the bot is
// disabled.
void HighwayBot::onDisable() {
    if (VehicleInputPanel* p = controls.get()) p->clearExternalInput();
}

void HighwayBot::update() {
    VehicleInputPanel* panel = controls.get();
    RoadsManager* roads = RoadsManager::instance;
    VehicleController* v = panel ? panel->servedVehicle() : nullptr;
    if (!panel || !v || !roads) return;
    const Transform& vt = v->transform();
    const Vec3 pos = vt.position();

    // The pieces in driving order and the one the vehicle is on.
    std::vector<RoadPieceShape*> pieces;
    // The list order is taken as driving order: an index difference below stands for that many
    // piece lengths along the road.
    for (const Ref<SceneObject>& r : roads->RoadSetTemplateList)
        if (SceneObject* o = r.get())
            if (auto* shape = o->getComponent<RoadPieceShape>(); shape && !o->isDestroyedOrDying()) pieces.push_back(shape);
    int on = -1;
    Vec2 rc{0.0f};
    for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
        // The 1 m margins make neighbouring pieces overlap at a seam. The loop doesn't stop at the
        // first match, so the later piece wins and rc.x may start slightly below zero.
        const Vec2 c = pieces[static_cast<size_t>(i)]->project(pos);
        if (c.x >= -1.0f && c.x <= pieces[static_cast<size_t>(i)]->length + 1.0f && std::fabs(c.y) < 40.0f) {
            on = i;
            rc = c;
        }
    }
    if (on < 0) {
        panel->setExternalInput(VehicleInputs{0.0f, 1.0f, 0.0f});
        return;
    }
    // Walks a distance from the current piece onto later ones: kPieceLength + 20 becomes 20 on the
    // next piece. On the last piece `local` may run past its length.
    const auto pieceAt = [&](float s, float& local) -> RoadPieceShape* {
        int i = on;
        local = s;
        while (local > kPieceLength && i + 1 < static_cast<int>(pieces.size())) {
            local -= kPieceLength;
            ++i;
        }
        return pieces[static_cast<size_t>(i)];
    };

    const float speed = v->signedForwardSpeed();
    // Used when there is no box collider named Chassis.
    float halfLength = 6.0f;
    for (Collider* c : v->sceneObject().getComponentsInChildren<Collider>())
        if (auto* b = dynamic_cast<BoxCollider*>(c); b && b->sceneObject().name == "Chassis") {
            halfLength = b->size.z * 0.5f;
        }
    const float nose = rc.x + halfLength;

    // The traffic going our way, in road coordinates, with the lanes it takes now and in the next
    // waypoints (a car about to change lanes already counts in both).
    std::vector<Other> others;
    for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
        SceneObject& piece = pieces[static_cast<size_t>(i)]->sceneObject();
        const Transform* cars = piece.transform().find("Cars");
        if (!cars) continue;
        for (const Transform* ct : cars->children()) {
            SceneObject& car = ct->sceneObject();
            if (car.isDestroyedOrDying()) continue;
            const RoadPieceShape& shape = *pieces[static_cast<size_t>(i)];
            const Vec2 c = shape.project(ct->position());
            if (c.y < -0.6f) continue; // the oncoming carriageway
            Other o{};
            // A car 10 m into the piece two further on gets 2 * kPieceLength + 10; cars on pieces
            // behind come out negative.
            o.s = c.x + static_cast<float>(i - on) * kPieceLength;
            o.halfLength = 2.5f;
            if (auto* b = car.getComponent<BoxCollider>()) o.halfLength = b->size.z * 0.5f;
            const auto* mv = car.getComponent<WaypointPathMover>();
            // A car without a mover, or one that is waiting, counts as standing still.
            o.speed = mv && mv->isMoving() && !mv->isStopped() ? mv->speed() : 0.0f;
            // A car turned across the road sweeps wider than its width.
            float halfW = 1.0f;
            if (auto* b = car.getComponent<BoxCollider>()) halfW = b->size.x * 0.5f;
            // The sine of the angle between the car and the road: 0 when aligned, 1 when square
            // across. A car 2 m wide and 5 m long standing square gets a half width of 1 + 2.5 =
            // 3.5 m.
            const float lat = std::fabs(glm::dot(ct->forward(), glm::normalize(glm::cross(Vec3(0, 1, 0), shape.worldHeading(c.x)))));
            halfW += o.halfLength * lat;
            for (int l = 0; l < 2; ++l) o.lanes[l] = inLane(c.y, l, halfW) ? 1.0f : 0.0f;
            if (const WaypointPath* path = mv ? mv->path.get() : nullptr) {
                for (int k = 1; k <= 8; ++k) {
                    const Vec2 f = shape.project(path->point(mv->currentPoint() + k));
                    for (int l = 0; l < 2; ++l)
                        if (inLane(f.y, l, 1.0f)) o.lanes[l] = 1.0f;
                }
            }
            others.push_back(o);
        }
    }
    // The nearest vehicle ahead in a lane, and whether a lane is free from `behind` to `ahead` of us.
    const auto leader = [&](int lane) -> const Other* {
        // The rear is compared with our centre, not our nose, so a car already overlapping the
        // nose still counts. Its gap is then negative, which forces a stop below.
        const Other* best = nullptr;
        for (const Other& o : others)
            if (o.lanes[lane] > 0.0f && o.s - o.halfLength > rc.x && (!best || o.s < best->s)) best = &o;
        return best;
    };
    // Any overlap with the stretch from `behind` metres behind our tail to `ahead` metres past our
    // nose blocks the lane.
    const auto clear = [&](int lane, float behind, float ahead) {
        for (const Other& o : others)
            if (o.lanes[lane] > 0.0f && o.s + o.halfLength > rc.x - halfLength - behind && o.s - o.halfLength < nose + ahead) return false;
        return true;
    };

    // maxSpeed is in km/h, speeds here in m/s: 72 km/h gives 20 * 0.95 = 19 m/s.
    const float cruise = v->maxSpeed / 3.6f * 0.95f;
    const double now = engine().time().time();
    const Other* ahead = leader(m_lane);
    if (now >= m_nextLaneChange) {
        const int other = 1 - m_lane;
        const bool slowAhead = ahead && ahead->speed < cruise - 1.5f && ahead->s - ahead->halfLength - nose < 70.0f;
        // The free stretch must reach 25 m past the slow vehicle's centre, to leave room beyond
        // it. With that centre 50 m from our nose, 75 m must be clear.
        if (slowAhead && clear(other, 12.0f, std::max(40.0f, ahead->s - nose + 25.0f))) {
            m_lane = other;
            // Four seconds without another change, so the bot doesn't swing between lanes.
            m_nextLaneChange = now + 4.0;
            if (other == 0) ++m_overtakesBegun;
        } else if (m_lane == 0 && clear(1, 10.0f, 45.0f)) {
            m_lane = 1; // back to the right-hand lane once passed
            m_nextLaneChange = now + 4.0;
        }
    }
    // Looked up again because the lane may just have changed, and the speed must suit the vehicle
    // in the new one.
    ahead = leader(m_lane);

    float target = cruise;
    if (ahead) {
        const float gap = ahead->s - ahead->halfLength - nose;
        // At 20 m/s the wanted gap is 8 + 22 = 30 m. Behind a leader doing 15 m/s, a 40 m gap
        // allows 15 + 10 * 0.35 = 18.5 m/s and a 20 m gap 11.5 m/s.
        const float safe = 8.0f + 1.1f * std::max(speed, 0.0f);
        target = std::min(target, std::max(0.0f, ahead->speed + (gap - safe) * 0.35f));
        if (gap < 4.0f) target = 0.0f;
    }
    // The signal of a junction ahead: stop at its line unless it is green or too close to stop.
    for (int i = on; i < static_cast<int>(pieces.size()); ++i) {
        auto* tlj = pieces[static_cast<size_t>(i)]->sceneObject().getComponent<TrafficLightJunction>();
        SceneObject* headObj = tlj ? tlj->TrafficLight1.get() : nullptr;
        auto* head = headObj ? headObj->getComponent<RedLightStatus>() : nullptr;
        if (!head) continue;
        const float stopS = static_cast<float>(i - on) * kPieceLength + kStopLine;
        const float d = stopS - nose;
        if (d < -1.0f || d > 150.0f || head->lamp() == RedLightStatus::Lamp::Green) continue;
        // Whether stopping is still possible is judged at 4 m/s², but the approach slows at a
        // gentler 2.5. At 16 m/s the braking distance is 32 m, so a signal 29 m away or less is
        // driven through. One 21 m away, met slowly enough, caps the speed at sqrt(5 * 20) = 10
        // m/s. The curve reaches zero 1 m before the line.
        const float brakeDistance = speed * speed / (2.0f * 4.0f);
        if (d > brakeDistance - 3.0f) target = std::min(target, d < 1.0f ? 0.0f : std::sqrt(2.0f * 2.5f * std::max(d - 1.0f, 0.0f)));
    }

    // Steer for a point ahead on the lane; the lane offset moves over smoothly.
    const float want = laneCentre(m_lane);
    // Starts from where the vehicle really is, so the first aim point doesn't jump sideways.
    if (!m_haveLateral) {
        m_lateral = rc.y;
        m_haveLateral = true;
    }
    const float dt = engine().time().deltaTime();
    // The aim drifts sideways at no more than 1.2 m/s, whatever the frame rate.
    const float step = 1.2f * dt;
    m_lateral += std::clamp(want - m_lateral, -step, step);
    const float look = std::max(10.0f, std::fabs(speed) * 1.1f);
    float local = 0.0f;
    RoadPieceShape* aim = pieceAt(rc.x + look, local);
    const Vec3 goal = aim->worldPoint(local, m_lateral);
    const Vec3 to = vt.inverseTransformPoint(goal);
    const float ld = std::max(glm::length(Vec2(to.x, to.z)), 1.0f);
    const float wheelbase = v->wheelbase() > 0.5f ? v->wheelbase() : 6.0f;
    // Curvature of the arc that leaves along the vehicle's heading and passes through the goal. A
    // goal 1 m to the side at 20 m gives 0.005; with a 6 m wheelbase that is about 1.7 degrees of
    // steering.
    const float curvature = 2.0f * to.x / (ld * ld);
    const float angle = std::atan(curvature * wheelbase) * 180.0f / 3.14159265f;
    VehicleInputs in;
    in.steer = std::clamp(angle / std::max(v->maxSteerAngle, 5.0f), -1.0f, 1.0f);
    const float error = target - speed;
    in.throttle = std::clamp(error * 0.5f, 0.0f, 1.0f);
    in.brake = std::clamp(-error * 0.5f, 0.0f, 1.0f);
    // The proportional brake fades as the speed nears zero, so a wanted stop is held with the full
    // brake.
    if (target < 0.3f) {
        in.throttle = 0.0f;
        in.brake = 1.0f;
    }
    panel->setExternalInput(in);
}

} // namespace hh
