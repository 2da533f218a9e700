#include "scenes/infinite_scene.h"

#include "events/event_trigg_button.h"
#include "infinite/car_ai_auto_get_next_path.h"
#include "infinite/infinite_mode_manager.h"
#include "infinite/red_light_status.h"
#include "infinite/road_junction.h"
#include "infinite/road_piece_shape.h"
#include "infinite/road_trigger_controller.h"
#include "infinite/roads_generator.h"
#include "infinite/roads_manager.h"
#include "infinite/traffic_generator.h"
#include "infinite/traffic_light_junction.h"
#include "infinite/ui_manager.h"
#include "platform/audio/audio_listener.h"
#include "platform/cameras/camera.h"
#include "platform/cameras/camera_brain.h"
#include "platform/core/engine.h"
#include "platform/core/templates.h"
#include "platform/paths/waypoint_path.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "progress/optimizations_anr.h"
#include "scenes/content.h"
#include "scenes/gameplay_scene.h"
#include "scenes/highway_vehicles.h"
#include "scenes/scene_kit.h"
#include "scenes/time_of_day.h"
#include "scenes/ui_kit.h"
#include "scenes/vehicle_templates.h"
#include "vehicle/chase_camera_settings.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace hh {

using namespace highway;

namespace {

struct Look {
    const char* name;
    Vec3 ground, verge, sky;
};
const Look kLooks[] = {
    {"Desert", {0.86f, 0.72f, 0.48f}, {0.78f, 0.62f, 0.4f}, {0.72f, 0.8f, 0.92f}},
    {"Forest", {0.3f, 0.5f, 0.22f}, {0.38f, 0.55f, 0.27f}, {0.55f, 0.72f, 0.9f}},
    {"City", {0.5f, 0.5f, 0.52f}, {0.62f, 0.62f, 0.6f}, {0.62f, 0.72f, 0.85f}},
    {"Snow", {0.93f, 0.95f, 0.98f}, {0.85f, 0.88f, 0.93f}, {0.78f, 0.84f, 0.92f}},
};

enum class Piece { Start, Straight0, Straight1, Straight2, Bend, Junction };

const char* tagOf(Piece p) {
    switch (p) {
    case Piece::Straight1: return "RoadSet1";
    case Piece::Straight2:
    case Piece::Bend: return "RoadSet2";
    case Piece::Junction: return "RoadSet1";
    default: return "RoadSet0";
    }
}

/// A lane of a piece: its path name and the lane it starts in (0 inner, 1 outer).
struct LaneSpec {
    const char* name;
    bool forward;
    int startLane;
};

std::vector<LaneSpec> lanesOf(Piece p) {
    switch (p) {
    case Piece::Straight1: return {{"Path1", true, 0}, {"Path2", true, 1}, {"Path1#1", false, 0}, {"Path2#1", false, 1}};
    case Piece::Straight2:
    case Piece::Bend: return {{"Path1", true, 0}, {"Path2", true, 1}, {"Path1#1", false, 0}, {"Path2#1", false, 1}};
    case Piece::Junction: return {{"Path1", true, 0}, {"Path1#1", true, 1}, {"Path1#2", false, 0}, {"Path1#2", false, 1}};
    default: return {{"Path1", true, 0}, {"Path2", true, 1}, {"Path1#1", false, 0}, {"Path2#1", false, 1}};
    }
}

/// The lane (0 inner .. 1 outer, in between while changing) at each waypoint: the lane changes of the
/// road set's route events, made after the side check and finished when the indicator goes off.
std::vector<float> laneProfile(const std::string& tag, const std::string& name, int startLane) {
    std::vector<float> lane(kPathPoints, static_cast<float>(startLane));
    const auto& table = CarAiIAutoGetNextPath::routeTable(tag, name);
    float current = static_cast<float>(startLane);
    float to = current;
    int check = -1, lastEnd = 0;
    for (const auto& [index, op] : table) {
        using Op = CarAiIAutoGetNextPath::RouteOp;
        if (op == Op::SRC || op == Op::SLC) {
            to = op == Op::SRC ? 1.0f : 0.0f;
            check = index;
        }
        if (op == Op::STI && check >= 0) {
            // Begun a little before the side check and finished a little after the indicator stops, so
            // that a long vehicle does not swing across both lanes.
            const int from = std::max(lastEnd, check - 2);
            const int end = std::min(kPathPoints - 1, index + 2);
            for (int i = from; i < kPathPoints; ++i) {
                float t = i >= end ? 1.0f : static_cast<float>(i - from) / static_cast<float>(end - from);
                t = t * t * (3.0f - 2.0f * t);
                lane[static_cast<size_t>(i)] = current + (to - current) * t;
            }
            current = to;
            check = -1;
            lastEnd = end;
        }
    }
    return lane;
}

float laneX(bool forward, float lane) {
    return forward ? kForwardInner + (kForwardOuter - kForwardInner) * lane : kOncomingInner + (kOncomingOuter - kOncomingInner) * lane;
}

struct Kit {
    Material *asphalt, *marking, *ground, *verge, *barrier, *pole, *red, *yellow, *green, *lensOff;
    Material *rock, *rockDark, *cactus, *bark, *leaves, *leavesDark, *snowCap, *pine, *concrete, *glassTower, *brick;
};

Kit kitFor(Engine& e, const Look& look) {
    Kit k{};
    const std::string env = look.name;
    k.asphalt = &material(e, "HighwayAsphalt" + env, env == "Snow" ? Vec3{0.3f, 0.31f, 0.33f} : env == "Desert" ? Vec3{0.3f, 0.28f, 0.26f} : Vec3{0.22f, 0.22f, 0.24f});
    k.marking = &material(e, "HighwayMarking", {0.95f, 0.95f, 0.9f});
    k.ground = &material(e, "HighwayGround" + env, look.ground);
    k.verge = &material(e, "HighwayVerge" + env, look.verge);
    k.barrier = &material(e, "HighwayBarrier", {0.7f, 0.7f, 0.68f});
    k.pole = &material(e, "HighwaySignalPole", {0.2f, 0.22f, 0.2f});
    k.red = &material(e, "SignalRed", {1.0f, 0.1f, 0.05f}, {2.0f, 0.1f, 0.05f});
    k.yellow = &material(e, "SignalYellow", {1.0f, 0.75f, 0.05f}, {2.0f, 1.4f, 0.05f});
    k.green = &material(e, "SignalGreen", {0.1f, 1.0f, 0.3f}, {0.1f, 2.0f, 0.5f});
    k.lensOff = &material(e, "SignalOff", {0.08f, 0.08f, 0.08f});
    k.rock = &material(e, "DesertRock", {0.7f, 0.45f, 0.3f});
    k.rockDark = &material(e, "DesertRockDark", {0.55f, 0.33f, 0.22f});
    k.cactus = &material(e, "Cactus", {0.25f, 0.5f, 0.25f});
    k.bark = &material(e, "HighwayBark", {0.36f, 0.25f, 0.15f});
    k.leaves = &material(e, "HighwayLeaves", {0.16f, 0.42f, 0.16f});
    k.leavesDark = &material(e, "HighwayLeavesDark", {0.1f, 0.3f, 0.14f});
    k.snowCap = &material(e, "SnowCap", {0.97f, 0.98f, 1.0f});
    k.pine = &material(e, "SnowPine", {0.12f, 0.3f, 0.22f});
    k.concrete = &material(e, "CityConcrete", {0.72f, 0.7f, 0.66f});
    k.glassTower = &material(e, "CityGlassTower", {0.35f, 0.5f, 0.62f});
    k.brick = &material(e, "CityBrick", {0.6f, 0.32f, 0.24f});
    for (Material* m : {k.concrete, k.glassTower, k.brick}) m->facade = {3.0f, 3.4f, 0.3f, 0.0f};
    k.marking->stripeSpacing = 0.0f;
    return k;
}

SceneObject& box(Scene& s, const std::string& name, SceneObject& parent, const Vec3& size, const Vec3& at, float yaw, Material& m,
                 Solid solid = Solid::None, MeshShape shape = MeshShape::Box) {
    ShapeSpec b;
    b.shape = shape;
    b.size = size;
    b.position = at;
    b.yaw = yaw;
    b.solid = solid;
    return shapeObject(s, name, &parent, b, m);
}

float yawOf(const Vec3& heading) { return std::atan2(heading.x, heading.z) * 180.0f / 3.14159265f; }

/// A trigger volume to add to an object of a piece a frame after the piece appears.
struct PendingTrigger {
    Ref<SceneObject> on;
    Vec3 size, center;
};

/// Adds a trigger volume now, or queues it when `later` is given.
void trigger(SceneObject& o, const Vec3& size, const Vec3& center, std::vector<PendingTrigger>* later) {
    if (later) later->push_back({&o, size, center});
    else o.addComponent<BoxCollider>(size, center).isTrigger = true;
}

/// A trigger volume standing across the road at distance `at`, between lateral a and b.
SceneObject& gate(Scene& s, const std::string& name, SceneObject& parent, const RoadPieceShape& shape, float at, float a, float b,
                  float depth, const char* tag, const char* layer = "Default", std::vector<PendingTrigger>* later = nullptr) {
    const Vec3 p = shape.localPoint(at, (a + b) * 0.5f);
    SceneObject& o = marker(s, name, &parent, p, yawOf(shape.localHeading(at)));
    o.tag = tag;
    o.setLayer(layer);
    trigger(o, Vec3(std::fabs(b - a), 7.0f, depth), Vec3(0.0f, 3.0f, 0.0f), later);
    return o;
}

/// A signal head at distance `at`, `side` metres right of the centre line, facing traffic that drives
/// `forward`; its stop volume spans the lanes of that way.
SceneObject& signalHead(Scene& s, const std::string& name, SceneObject& parent, const RoadPieceShape& shape, const Kit& k,
                        float at, float side, bool forward, float stopAt, float laneA, float laneB) {
    const float yaw = yawOf(shape.localHeading(at)) + (forward ? 0.0f : 180.0f);
    SceneObject& head = marker(s, name, &parent, shape.localPoint(at, side), yaw);
    box(s, "Pole", head, {0.25f, 5.0f, 0.25f}, {0.0f, 2.5f, 0.0f}, 0.0f, *k.pole);
    box(s, "Housing", head, {0.7f, 2.0f, 0.5f}, {0.0f, 5.4f, 0.0f}, 0.0f, *k.pole);
    auto& status = head.addComponent<RedLightStatus>();
    Material* lit[] = {k.red, k.yellow, k.green};
    for (int i = 0; i < 3; ++i) {
        const Vec3 at3{0.0f, 6.0f - 0.6f * static_cast<float>(i), -0.27f};
        box(s, "Lens", head, {0.42f, 0.42f, 0.06f}, at3, 0.0f, *k.lensOff, Solid::None, MeshShape::Sphere);
        SceneObject& lamp = box(s, i == 0 ? "Red" : i == 1 ? "Yellow" : "Green", head, {0.45f, 0.45f, 0.08f}, at3 - Vec3(0, 0, 0.02f), 0.0f,
                                *lit[i], Solid::None, MeshShape::Sphere);
        lamp.getComponent<MeshRenderer>()->castShadows = false;
        status.Lights.push_back(&lamp);
    }
    // The stop volume: on the head's own object, placed back at the stop line in head space.
    const Vec3 mid = shape.localPoint(stopAt, (laneA + laneB) * 0.5f);
    const Vec3 offset = glm::inverse(head.transform().localRotation()) * (mid - head.transform().localPosition());
    head.addComponent<BoxCollider>(Vec3(std::fabs(laneB - laneA) + 3.0f, 4.0f, 3.0f), offset + Vec3(0.0f, 2.0f, 0.0f)).isTrigger = true;
    return head;
}

/// One shape of a piece's scenery, in the piece's frame.
struct PlannedShape {
    const char* name;
    ShapeSpec spec;
    Material* material;
};
/// A piece's scenery: the same for every piece made from one template, so worked out once.
using SceneryPlan = std::vector<PlannedShape>;

/// Takes a retired piece's scenery down a few objects a frame, from the newest.
class SceneryDemolition : public Component {
public:
    int perFrame = 10;
    void update() override {
        const int n = transform().childCount();
        if (n == 0) {
            engine().destroy(sceneObject());
            return;
        }
        // Queued objects stay attached until the frame ends: take the last ones not yet queued.
        for (int i = 0; i < perFrame && i < n; ++i) engine().destroy(transform().getChild(n - 1 - i)->sceneObject());
    }
};

/// Builds a piece's road surface and scenery a few shapes a frame after the piece appears (a new
/// piece appears 160 m ahead of the player), under a holder of its own beside the piece and at its
/// pose. When the piece goes, its traffic and triggers go at once and the holder is taken down over
/// the next frames: neither the frame that adds a piece nor the one that retires one does a whole
/// piece's work. The start piece is built in full before the first step of physics.
class PieceScenery : public Component {
public:
    std::shared_ptr<const SceneryPlan> plan;
    /// The piece's own trigger volumes (exits, path markers, traffic generator), added first: nothing
    /// meets them in the frame the piece appears, 160 m ahead.
    std::vector<PendingTrigger> triggers;
    int perFrame = 10;
    bool allAtStart = false;

    void start() override {
        if (allAtStart) build(plan ? plan->size() : 0);
    }
    void update() override {
        // Not in the frame that made the piece: that one has the piece's paths and triggers to build.
        if (m_waited) build(static_cast<size_t>(perFrame));
        m_waited = true;
    }
    void onDestroy() override {
        SceneObject* h = m_holder.get();
        if (!h || h->isDestroyedOrDying()) return;
        h->addComponent<SceneryDemolition>();
    }

private:
    void build(size_t count) {
        for (const PendingTrigger& t : triggers)
            if (SceneObject* o = t.on.get()) o->addComponent<BoxCollider>(t.size, t.center).isTrigger = true;
        triggers.clear();
        SceneObject* h = plan ? holder() : nullptr;
        for (size_t i = 0; h && i < count && m_next < plan->size(); ++i) {
            const PlannedShape& p = (*plan)[m_next++];
            shapeObject(h->scene(), p.name, h, p.spec, *p.material);
        }
        if (!plan || m_next >= plan->size()) {
            plan.reset();
            setEnabled(false);
        }
    }
    SceneObject* holder() {
        if (SceneObject* h = m_holder.get()) return h;
        Transform* parent = transform().parent();
        if (parent && parent->sceneObject().isDestroyedOrDying()) return nullptr;
        SceneObject& h = sceneObject().scene().createObject(sceneObject().name + "_Scenery", parent ? &parent->sceneObject() : nullptr);
        h.transform().setPositionAndRotation(transform().position(), transform().rotation());
        m_holder = &h;
        return &h;
    }
    Ref<SceneObject> m_holder;
    size_t m_next = 0;
    bool m_waited = false;
};

/// Plans one shape of the scenery.
void later(SceneryPlan& plan, const char* name, const Vec3& size, const Vec3& at, float yaw, Material& m, Solid solid = Solid::None,
           MeshShape shape = MeshShape::Box, bool shadows = true) {
    plan.push_back({name, ShapeSpec{shape, size, at, yaw, solid, shadows}, &m});
}

/// A spot of the scenery (a tree, a building): its shapes are placed relative to it.
struct Spot {
    SceneryPlan& plan;
    Vec3 at;
    float yaw;
    void put(const char* name, const Vec3& size, const Vec3& offset, Material& m, MeshShape shape = MeshShape::Box) const {
        later(plan, name, size, at + eulerToQuat({0.0f, yaw, 0.0f}) * offset, yaw, m, Solid::None, shape);
    }
};

void dressEnvironment(SceneryPlan& plan, const RoadPieceShape& shape, const Kit& k, const std::string& env, Random& rnd, bool junction) {
    const int count = env == "City" ? 8 : 12;
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? 1.0f : -1.0f;
        for (int i = 0; i < count; ++i) {
            const float at = (static_cast<float>(i) + 0.5f) * kPieceLength / static_cast<float>(count) + rnd.range(-4.0f, 4.0f);
            if (junction && std::fabs(at - kJunctionAt) < 22.0f) continue;
            const float off = sign * (env == "City" ? rnd.range(20.0f, 26.0f) : rnd.range(16.0f, 60.0f)) + (sign < 0 ? -1.0f : 0.0f);
            const Vec3 p = shape.localPoint(at, off);
            const float yaw = yawOf(shape.localHeading(at));
            const float turn = rnd.range(-20.0f, 20.0f) * (env == "City" ? 0.0f : 1.0f);
            const float r1 = rnd.range(2.0f, 6.0f), h1 = rnd.range(7.0f, 13.0f), h2 = rnd.range(12.0f, 45.0f), w2 = rnd.range(12.0f, 18.0f),
                        h3 = rnd.range(6.0f, 12.0f);
            const Vec3 lampAt = shape.localPoint(at, sign > 0 ? 8.2f : -9.6f);
            const Spot o{plan, p, yaw + turn};
            if (env == "Desert") {
                if (i % 3 == 0) {
                    o.put("Cactus", {0.5f, 3.2f, 0.5f}, {0.0f, 1.6f, 0.0f}, *k.cactus, MeshShape::Capsule);
                    o.put("Arm", {0.35f, 1.3f, 0.35f}, {0.55f, 2.0f, 0.0f}, *k.cactus, MeshShape::Capsule);
                } else {
                    const float r = r1;
                    o.put("Rock", {r * 1.4f, r, r * 1.1f}, {0.0f, r * 0.35f, 0.0f}, i % 2 ? *k.rock : *k.rockDark, MeshShape::Sphere);
                    if (i % 4 == 1) o.put("Mesa", {r * 3.0f, r * 2.2f, r * 2.6f}, {0.0f, r * 1.1f, r * 4.0f * sign}, *k.rock);
                }
            } else if (env == "Forest") {
                const float h = h1;
                o.put("Trunk", {0.45f, h * 0.45f, 0.45f}, {0.0f, h * 0.22f, 0.0f}, *k.bark);
                o.put("Crown", {h * 0.42f, h * 0.62f, h * 0.42f}, {0.0f, h * 0.65f, 0.0f}, i % 2 ? *k.leaves : *k.leavesDark,
                      i % 3 == 0 ? MeshShape::Cone : MeshShape::Sphere);
                if (i % 2 == 0) {
                    const Spot o2{plan, p + Vec3(sign * 8.0f, 0.0f, 5.0f), 0.0f};
                    o2.put("Trunk", {0.4f, h * 0.35f, 0.4f}, {0.0f, h * 0.17f, 0.0f}, *k.bark);
                    o2.put("Crown", {h * 0.38f, h * 0.7f, h * 0.38f}, {0.0f, h * 0.55f, 0.0f}, *k.leavesDark, MeshShape::Cone);
                }
            } else if (env == "City") {
                Material* m = i % 3 == 0 ? k.glassTower : i % 3 == 1 ? k.concrete : k.brick;
                o.put("Building", {w2, h2, kPieceLength / static_cast<float>(count) - 4.0f}, {sign * w2 * 0.5f, h2 * 0.5f, 0.0f}, *m);
                o.put("RoofTop", {w2 * 0.5f, 2.0f, 6.0f}, {sign * w2 * 0.5f, h2 + 1.0f, 0.0f}, *k.concrete);
                if (i % 2 == 0) {
                    const Spot lamp{plan, lampAt, yaw};
                    lamp.put("Post", {0.2f, 8.0f, 0.2f}, {0.0f, 4.0f, 0.0f}, *k.pole);
                    lamp.put("Arm", {1.8f, 0.15f, 0.2f}, {-sign * 0.9f, 8.0f, 0.0f}, *k.pole);
                }
            } else { // Snow
                const float h = h3;
                o.put("Trunk", {0.4f, h * 0.3f, 0.4f}, {0.0f, h * 0.15f, 0.0f}, *k.bark);
                o.put("Pine", {h * 0.45f, h * 0.8f, h * 0.45f}, {0.0f, h * 0.6f, 0.0f}, *k.pine, MeshShape::Cone);
                o.put("Snow", {h * 0.3f, h * 0.35f, h * 0.3f}, {0.0f, h * 0.85f, 0.0f}, *k.snowCap, MeshShape::Cone);
                if (i % 3 == 1) o.put("Drift", {6.0f, 1.4f, 4.0f}, {sign * 5.0f, 0.2f, 0.0f}, *k.snowCap, MeshShape::Sphere);
            }
        }
    }
    if (env == "Snow") {
        // Snowbanks along the verges.
        const int banks = 5;
        for (int i = 0; i < banks; ++i) {
            const float at = (static_cast<float>(i) + 0.5f) * kPieceLength / static_cast<float>(banks);
            for (float side : {11.0f, -12.6f})
                later(plan, "Snowbank", {2.5f, 1.0f, kPieceLength / static_cast<float>(banks)}, shape.localPoint(at, side) + Vec3(0, 0.1f, 0),
                      yawOf(shape.localHeading(at)), *k.snowCap, Solid::None, MeshShape::Capsule);
        }
    }
}

/// The road surface, ground, lines, barriers and scenery of a piece of this kind.
std::shared_ptr<const SceneryPlan> planScenery(Engine& e, const Look& look, Piece kind, const RoadPieceShape& shape, const Kit& k) {
    auto out = std::make_shared<SceneryPlan>();
    SceneryPlan& plan = *out;
    const std::string env = look.name;
    const bool junction = kind == Piece::Junction;
    // Road surface and ground in segments that follow the centre line.
    // The surface in segments of 50 m where straight (wheels roll less well over one 200 m box); the
    // lines, barriers and verges of a straight piece in one length each, fewer objects.
    const int segments = kind == Piece::Bend ? 6 : 4;
    const float segLen = kPieceLength / static_cast<float>(segments);
    const bool oneLength = kind != Piece::Bend && !junction;
    Material& dashes = material(e, "HighwayDashes" + env, {0.95f, 0.95f, 0.9f});
    dashes.stripeSpacing = 10.0f;
    dashes.stripeColor = k.asphalt->color;
    for (int i = 0; i < segments; ++i) {
        const float at = (static_cast<float>(i) + 0.5f) * segLen;
        const float yaw = yawOf(shape.localHeading(at));
        const float len = segLen + (kind == Piece::Bend ? 0.6f : 0.02f);
        later(plan, "Asphalt", {15.6f, 0.3f, len}, shape.localPoint(at, -0.8f) + Vec3(0.0f, -0.15f, 0.0f), yaw, *k.asphalt, Solid::Static, MeshShape::Box, false);
        // The ground in segments too: only the near one is drawn with the sun's shadows. The flat
        // surfaces cast none: nothing lies under them, and the shadow map need not fill with them.
        later(plan, "Ground", {260.0f, 0.3f, len}, shape.localPoint(at, -0.8f) + Vec3(0.0f, -0.32f, 0.0f), yaw, *k.ground, Solid::Static, MeshShape::Box, false);
        if (oneLength && i > 0) continue;
        const float lat = oneLength ? kPieceLength * 0.5f : at;
        const float l2 = oneLength ? kPieceLength + 0.02f : len;
        const float y2 = yawOf(shape.localHeading(lat));
        for (float side : {9.5f, -11.1f})
            later(plan, "Verge", {4.0f, 0.05f, l2}, shape.localPoint(lat, side) + Vec3(0.0f, -0.16f, 0.0f), y2, *k.verge, Solid::None, MeshShape::Box, false);
        // Edge lines, the median's kerbs, the painted lane lines and the barriers.
        for (float x : {6.6f, -0.55f, -1.85f, -8.2f})
            later(plan, "EdgeLine", {0.15f, 0.02f, l2}, shape.localPoint(lat, x) + Vec3(0.0f, 0.005f, 0.0f), y2, *k.marking, Solid::None, MeshShape::Box, false);
        const bool crossing = junction && std::fabs(at - kJunctionAt) < segLen * 0.5f + 1.0f;
        if (crossing) continue;
        for (float x : {(kForwardInner + kForwardOuter) * 0.5f, (kOncomingInner + kOncomingOuter) * 0.5f})
            later(plan, "LaneLine", {0.15f, 0.02f, l2}, shape.localPoint(lat, x) + Vec3(0.0f, 0.005f, 0.0f), y2, dashes, Solid::None, MeshShape::Box, false);
        later(plan, "Median", {0.4f, 0.8f, l2}, shape.localPoint(lat, -1.2f) + Vec3(0.0f, 0.4f, 0.0f), y2, *k.barrier, Solid::Static);
        for (float x : {7.4f, -9.0f})
            later(plan, "GuardRail", {0.2f, 0.7f, l2}, shape.localPoint(lat, x) + Vec3(0.0f, 0.45f, 0.0f), y2, *k.barrier, Solid::Static);
    }

    if (junction) {
        // The side road across.
        const Vec3 jp = shape.localPoint(kJunctionAt, -0.8f);
        later(plan, "CrossRoad", {160.0f, 0.3f, 15.0f}, jp + Vec3(0.0f, -0.14f, 0.0f), 0.0f, *k.asphalt, Solid::Static, MeshShape::Box, false);
        for (float z : {-7.5f, 7.5f}) later(plan, "CrossEdge", {160.0f, 0.02f, 0.15f}, jp + Vec3(0.0f, 0.02f, z), 0.0f, *k.marking, Solid::None, MeshShape::Box, false);
        for (float z : {-10.0f, 10.0f})
            for (float x : {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f})
                later(plan, "Zebra", {1.0f, 0.02f, 3.0f}, jp + Vec3(x - 0.8f, 0.02f, z), 0.0f, *k.marking, Solid::None, MeshShape::Box, false);
    }
    // Each template is the same piece every time it is created: its own seeded dressing.
    Random rnd(static_cast<std::uint64_t>(1000 + static_cast<int>(kind) * 17 + env.size() * 101 + static_cast<int>(env[0])));
    dressEnvironment(plan, shape, k, env, rnd, junction);
    return out;
}

/// The scenery plans worked out so far, by template.
struct PlanCache {
    std::map<std::string, std::shared_ptr<const SceneryPlan>> plans;
    std::map<std::string, std::vector<std::vector<Vec3>>> lanes; // the waypoints of each path
};

SceneObject& buildPiece(Scene& s, const Look& look, Piece kind, PlanCache& cache) {
    Engine& e = s.engine();
    const std::string env = look.name;
    SceneObject& piece = s.createObject(std::string("RoadSet_") + env + "_" + std::to_string(static_cast<int>(kind)));
    piece.tag = tagOf(kind);
    auto& shape = piece.addComponent<RoadPieceShape>();
    shape.length = kPieceLength;
    shape.turnDegrees = kind == Piece::Bend ? kBendDegrees : 0.0f;
    const bool junction = kind == Piece::Junction;

    // The road and its scenery, built over the frames after the piece appears.
    auto& scenery = piece.addComponent<PieceScenery>();
    scenery.allAtStart = kind == Piece::Start;
    std::shared_ptr<const SceneryPlan>& plan = cache.plans[piece.name];
    Kit k{};
    if (!plan || junction) k = kitFor(e, look);
    if (!plan) plan = planScenery(e, look, kind, shape, k);
    scenery.plan = plan;

    // Waypoint paths, grouped under "Paths"; each has its "NextPath" marker at its first waypoint.
    SceneObject& paths = s.createObject("Paths", &piece);
    SceneObject& cars = s.createObject("Cars", &piece);
    std::vector<Ref<WaypointPath>> made;
    std::vector<std::vector<Vec3>>& lanePoints = cache.lanes[piece.name];
    const std::vector<LaneSpec> lanes = lanesOf(kind);
    for (size_t li = 0; li < lanes.size(); ++li) {
        const LaneSpec& l = lanes[li];
        SceneObject& po = s.createObject(l.name, &paths);
        auto& path = po.addComponent<WaypointPath>();
        if (lanePoints.size() <= li) {
            const std::vector<float> lane = laneProfile(piece.tag, l.name, l.startLane);
            std::vector<Vec3> points;
            for (int i = 0; i < kPathPoints; ++i) {
                const float u = static_cast<float>(i) / static_cast<float>(kPathPoints - 1);
                const float at = (l.forward ? u : 1.0f - u) * kPieceLength;
                points.push_back(shape.localPoint(at, laneX(l.forward, lane[static_cast<size_t>(i)])));
            }
            lanePoints.push_back(std::move(points));
        }
        path.points = lanePoints[li];
        SceneObject& m = marker(s, "NextPathMarker", &po, path.points.front());
        m.setLayer("NextPath");
        trigger(m, Vec3(2.4f, 2.5f, 1.0f), Vec3(0.0f, 1.0f, 0.0f), &scenery.triggers);
        made.push_back(&path);
    }

    // Exits: straight on at the far end, back at the near end; a junction's side roads.
    auto& tc = piece.addComponent<RoadTriggerController>();
    tc.IsThisCurveRoad = kind == Piece::Bend;
    const auto exitAt = [&](const char* name, float at, float a, float b, int which, const Vec3& nextPos, float nextYaw,
                            bool now = false) -> SceneObject& {
        SceneObject& t = gate(s, name, piece, shape, at, a, b, 2.0f, "Untagged", "Default", now ? nullptr : &scenery.triggers);
        SceneObject& next = marker(s, std::string(name) + "_Next", &piece, nextPos, nextYaw);
        auto& g = t.addComponent<RoadsGenerator>();
        g.roadTC = &tc;
        g.whichTrigger = which;
        g.PositionOfNextRoadSetToCreate = &next.transform();
        g.PositionOfNextBendRoadSetToCreate = &next.transform();
        return t;
    };
    tc.StraightTrigger = &exitAt("StraightTrigger", kExitAt, -8.4f, 6.8f, 0, shape.localPoint(kPieceLength, 0.0f), yawOf(shape.localHeading(kPieceLength)));
    tc.BackTrigger = &exitAt("BackTrigger", kExitAt - 22.0f, -8.4f, 6.8f, 1, Vec3(0.0f), 180.0f);

    // The traffic generator: the player's forward ray finds it on the piece ahead.
    SceneObject& genObj = marker(s, "TrafficGenerator", &piece, shape.localPoint(kPieceLength * 0.5f, -0.8f), yawOf(shape.localHeading(kPieceLength * 0.5f)));
    genObj.setLayer("Waypoints");
    trigger(genObj, Vec3(18.0f, 10.0f, kPieceLength - 2.0f), Vec3(0.0f, 4.0f, 0.0f), &scenery.triggers);
    auto& gen = genObj.addComponent<TrafficGenerator>();
    gen.CarsParent = &cars;
    gen.ItsPaths = made;
    // Heavy vehicles top out near 80 km/h: the traffic cruises slower so that it can be overtaken.
    gen.cruiseSpeedMin = 9;
    gen.cruiseSpeedMax = 17;
    gen.overtakeMinSpeedKmh = 40.0f;

    if (junction) {
        SceneObject& j = marker(s, "Junction", &piece, shape.localPoint(kJunctionAt, -0.8f), 0.0f);
        gen.Junction = &j;
        // The side road across, its exits and its gates.
        tc.LeftTrigger = &exitAt("LeftTrigger", kJunctionAt, -60.0f, -50.0f, 2, shape.localPoint(kJunctionAt, -80.0f), -90.0f, true);
        tc.RightTrigger = &exitAt("RightTrigger", kJunctionAt, 50.0f, 60.0f, 3, shape.localPoint(kJunctionAt, 80.0f), 90.0f, true);
        for (SceneObject* side : {tc.LeftTrigger.get(), tc.RightTrigger.get()}) {
            side->transform().setLocalRotation(eulerToQuat({0.0f, 90.0f, 0.0f}));
            side->getComponent<BoxCollider>()->center = {0.0f, 3.0f, 0.0f};
            if (auto* c = side->getComponent<BoxCollider>()) c->size = {15.0f, 7.0f, 10.0f};
        }
        // Signals: route 1 is the highway, route 2 the side road.
        auto& tlj = piece.addComponent<TrafficLightJunction>();
        tlj.TrafficLight1 = &signalHead(s, "TrafficLight1", piece, shape, k, kJunctionAt - 10.0f, 7.8f, true, kStopLine + 1.5f, kForwardInner - 1.6f, kForwardOuter + 1.6f);
        tlj.TrafficLight2 = &signalHead(s, "TrafficLight2", piece, shape, k, kJunctionAt + 10.0f, -9.4f, false, kJunctionAt + 14.0f - 1.5f, kOncomingOuter - 1.6f, kOncomingInner + 1.6f);
        tlj.TrafficLight3 = &signalHead(s, "TrafficLight3", piece, shape, k, kJunctionAt + 9.0f, 10.0f, true, kJunctionAt + 9.0f, 12.0f, 16.0f);
        tlj.TrafficLight4 = &signalHead(s, "TrafficLight4", piece, shape, k, kJunctionAt - 9.0f, -12.0f, false, kJunctionAt - 9.0f, -16.0f, -12.0f);
        for (auto* h : {tlj.TrafficLight3.get(), tlj.TrafficLight4.get()}) h->transform().rotateLocal({0.0f, 90.0f, 0.0f});
        gate(s, "Route1Gate_In", piece, shape, kJunctionAt - 9.0f, -8.4f, 6.8f, 1.0f, "Route1");
        gate(s, "Route1Gate_Out", piece, shape, kJunctionAt + 9.0f, -8.4f, 6.8f, 1.0f, "Route1");
        for (float x : {-12.0f, 10.5f}) {
            SceneObject& g2 = gate(s, "Route2Gate", piece, shape, kJunctionAt, x - 0.5f, x + 0.5f, 15.0f, "Route2");
            (void)g2;
        }
        // Where waypoint cars wait before crossing.
        SceneObject& wait1 = gate(s, "RoadJunction", piece, shape, kJunctionAt - 22.0f, kForwardInner - 1.6f, kForwardOuter + 1.6f, 2.0f, "Untagged");
        wait1.addComponent<RoadJunction>();
        SceneObject& wait2 = gate(s, "RoadJunction", piece, shape, kJunctionAt + 22.0f, kOncomingOuter - 1.6f, kOncomingInner + 1.6f, 2.0f, "Untagged");
        wait2.addComponent<RoadJunction>();
    }
    return piece;
}

} // namespace

void registerInfiniteTemplates(Engine& engine) {
    registerHighwayVehicleTemplates(engine);
    auto cache = std::make_shared<PlanCache>();
    for (const Look& look : kLooks) {
        const std::string base = std::string("RoadSetsTemplates/") + look.name + "/";
        engine.templates().add(base + "RoadSetStart", [look, cache](Scene& s) -> SceneObject& { return buildPiece(s, look, Piece::Start, *cache); });
        const Piece kinds[] = {Piece::Straight0, Piece::Straight1, Piece::Straight2, Piece::Bend, Piece::Junction};
        for (int i = 0; i < 5; ++i) {
            const Piece p = kinds[i];
            engine.templates().add(base + "RoadSet" + std::to_string(i), [look, p, cache](Scene& s) -> SceneObject& { return buildPiece(s, look, p, *cache); });
        }
    }
}

void buildInfiniteScene(Scene& s, const GameContent& content) {
    Engine& e = s.engine();
    // Waypoint traffic moves kinematically: its bodies pass through the player's vehicle, whose hits
    // the cars' own trigger volumes report.
    if (PhysicsWorld* world = PhysicsWorld::find(e))
        world->setLayerCollision(e.layers().index("TrafficAI"), e.layers().index("Drivable"), false);
    const std::string env = RoadsManager::environment();
    const Look* look = &kLooks[0];
    for (const Look& l : kLooks)
        if (env == l.name) look = &l;
    buildDaySun(s);
    // The device tier's quality (a weak device draws no shadows), as every other scene has it.
    s.createObject("Optimizations").addComponent<OptimizationsANR>();
    SceneObject& camObj = s.createObject("MainCamera");
    auto& cam = camObj.addComponent<Camera>();
    cam.farClip = 900.0f;
    cam.backgroundColor = look->sky;
    camObj.addComponent<CameraBrain>().blendTime = 0.6f;
    camObj.addComponent<AudioListener>();
    auto& chase = camObj.addComponent<VehicleCamera>();
    Ref<VehicleCamera> chaseRef(chase);

    // The road root: the start piece begins 20 m behind the spawn point.
    SceneObject& roads = marker(s, "Roads", nullptr, {0.0f, -0.1f, -541.0f});
    roads.addComponent<RoadsManager>();

    // Interface: score, health, messages, pedals and steering, pause and game over.
    SceneObject& canvas = uiCanvas(s, "InfiniteHud", 2);
    auto& uim = s.createObject("UIManager").addComponent<UIManager>();
    uim.ScoreText = &uiLabel(s, canvas, "ScoreText", "Score: 0", 60, {ui::kTop, ui::kTop, {0, -30}, {700, 90}}, {1.0f, 0.85f, 0.25f, 1.0f});
    Image& track = uiPanel(s, canvas, "HealthBar", {ui::kTopRight, ui::kTopRight, {-40, -50}, {420, 44}}, {0.0f, 0.0f, 0.0f, 0.55f}, "bar");
    Image& fill = uiPanel(s, track.sceneObject(), "Fill", {ui::kLeft, ui::kLeft, {0, 0}, {420, 44}}, {0.3f, 0.85f, 0.35f, 1.0f}, "bar");
    fill.raycastTarget = false;
    fill.sceneObject().getComponent<RectTransform>()->stretch(); // the slider sets how far it reaches
    track.raycastTarget = false;
    auto& health = track.sceneObject().addComponent<Slider>();
    health.interactable = true; // shown at full colour; nothing can press it (no raycast target)
    health.minValue = 0.0f;
    health.maxValue = 100.0f;
    health.fillRect = fill.sceneObject().getComponent<RectTransform>();
    health.setValue(100.0f);
    uiLabel(s, canvas, "HealthLabel", "HEALTH", 34, {ui::kTopRight, ui::kTopRight, {-470, -52}, {200, 44}});
    uim.healthBar = &health;
    const auto flashLabel = [&](const char* name, const UiPlace& at, const Vec4& colour) -> SceneObject* {
        Text& t = uiLabel(s, canvas, name, "", 72, at, colour);
        return &t.sceneObject();
    };
    uim.trafficViolation = flashLabel("TrafficViolation", {ui::kCenter, ui::kCenter, {0, 260}, {1200, 110}}, {1.0f, 0.3f, 0.2f, 1.0f});
    uim.overTakePointsTextRight = flashLabel("OverTakeRight", {ui::kRight, ui::kRight, {-120, 120}, {400, 110}}, {0.4f, 1.0f, 0.5f, 1.0f});
    uim.overTakePointsTextLeft = flashLabel("OverTakeLeft", {ui::kLeft, ui::kLeft, {120, 120}, {400, 110}}, {0.4f, 1.0f, 0.5f, 1.0f});

    auto& manager = s.createObject("InfiniteModeManager").addComponent<InfiniteModeManager>();
    for (const VehicleEntry& v : content.vehicles) manager.vehiclesToInst.push_back(playerVehicleTemplate(v));
    manager.onPlayerSpawned = [chaseRef](VehicleController& v) {
        if (VehicleCamera* c = chaseRef.get()) {
            c->setTarget(&v);
            if (auto* settings = v.sceneObject().getComponent<ChaseCameraSettings>()) c->applyConfig(settings->config);
        }
    };
    Ref<InfiniteModeManager> mm(manager);
    Ref<UIManager> um(uim);
    const auto call = [mm](void (InfiniteModeManager::*fn)()) {
        return [mm, fn] {
            if (InfiniteModeManager* m = mm.get()) (m->*fn)();
        };
    };
    Button& pauseButton = uiButton(s, canvas, "PauseButton", "", {ui::kTopLeft, ui::kTopLeft, {30, -30}, {120, 120}},
                                   call(&InfiniteModeManager::PauseGame), "pause", ui::kRoundButton);
    pauseButton.sceneObject().addComponent<KeyBinding>("pause", std::vector<std::string>{}, false);

    auto& controls = s.createObject("VehicleControls").addComponent<VehicleInputPanel>();
    Ref<VehicleInputPanel> pads(controls);
    const auto hold = [&](const char* name, const char* label, const char* sprite, const UiPlace& at, bool VehicleInputPanel::*held,
                          const Vec4& colour) {
        EventTriggButton& b = uiHoldButton(s, canvas, name, label, at, sprite, colour);
        b.mOnDown.add([pads, held] {
            if (VehicleInputPanel* p = pads.get()) p->*held = true;
        });
        b.mOnUp.add([pads, held] {
            if (VehicleInputPanel* p = pads.get()) p->*held = false;
        });
    };
    hold("SteerLeft", "", "steer_left", {ui::kBottomLeft, ui::kBottomLeft, {40, 40}, {210, 210}}, &VehicleInputPanel::steerLeftHeld, ui::kRoundButton);
    hold("SteerRight", "", "steer_right", {ui::kBottomLeft, ui::kBottomLeft, {280, 40}, {210, 210}}, &VehicleInputPanel::steerRightHeld, ui::kRoundButton);
    hold("GasPedal", "GAS", "pedal", {ui::kBottomRight, ui::kBottomRight, {-40, 40}, {190, 320}}, &VehicleInputPanel::gasHeld, {0.25f, 0.6f, 0.3f, 0.9f});
    hold("BrakePedal", "BRAKE", "pedal", {ui::kBottomRight, ui::kBottomRight, {-260, 40}, {190, 240}}, &VehicleInputPanel::brakeHeld, {0.7f, 0.2f, 0.18f, 0.9f});

    const Vec4 gold{1.0f, 0.82f, 0.2f, 1.0f};
    const Vec4 green{0.3f, 0.7f, 0.35f, 1.0f};
    const auto panel = [&](const char* name, const char* title) -> SceneObject& {
        SceneObject& c = uiCanvas(s, name, 20);
        Image& dim = uiFullPanel(s, c, "Dim", {0.0f, 0.0f, 0.0f, 0.55f});
        SceneObject& b = uiPanel(s, dim.sceneObject(), "Box", {ui::kCenter, ui::kCenter, {0, 0}, {900, 640}}, ui::kPanelColor, "panel").sceneObject();
        uiLabel(s, b, "Title", title, 80, {ui::kTop, ui::kTop, {0, -30}, {880, 110}}, gold);
        c.setActive(false);
        return b;
    };
    SceneObject& pause = panel("PausePanel", "PAUSED");
    manager.pausePanel = &pause.transform().root().sceneObject();
    Button& resume = uiButton(s, pause, "ResumeButton", "Resume", {ui::kCenter, ui::kCenter, {0, 90}, {520, 110}}, call(&InfiniteModeManager::ResumeGame), "", green);
    resume.defaultFocus = true;
    resume.sceneObject().addComponent<KeyBinding>(std::vector<std::string>{"Return"}, false);
    uiButton(s, pause, "RestartButton", "Restart", {ui::kCenter, ui::kCenter, {0, -40}, {520, 110}}, call(&InfiniteModeManager::RestartGame))
        .sceneObject().addComponent<KeyBinding>(std::vector<std::string>{"R"}, false);
    uiButton(s, pause, "MenuButton", "Menu", {ui::kCenter, ui::kCenter, {0, -170}, {520, 110}}, call(&InfiniteModeManager::GoToMenu))
        .sceneObject().addComponent<KeyBinding>(std::vector<std::string>{"M"}, false);

    SceneObject& over = panel("GameOverPanel", "GAME OVER");
    uim.GameOvePanel = &over.transform().root().sceneObject();
    uim.GameOverScoreText = &uiLabel(s, over, "GameOverScore", "", 56, {ui::kCenter, ui::kCenter, {0, 80}, {860, 90}});
    uim.GameOverHigestScoreText = &uiLabel(s, over, "GameOverHighestScore", "", 48, {ui::kCenter, ui::kCenter, {0, -10}, {860, 90}});
    const auto umCall = [um](void (UIManager::*fn)()) {
        return [um, fn] {
            if (UIManager* u = um.get()) (u->*fn)();
        };
    };
    uiButton(s, over, "RestartButton", "Again", {ui::kBottom, ui::kBottom, {-200, 50}, {340, 110}}, umCall(&UIManager::restart), "", green)
        .sceneObject().addComponent<KeyBinding>(std::vector<std::string>{"R", "Return"}, false);
    uiButton(s, over, "MenuButton", "Menu", {ui::kBottom, ui::kBottom, {200, 50}, {340, 110}}, umCall(&UIManager::GoToMainMenu))
        .sceneObject().addComponent<KeyBinding>(std::vector<std::string>{"M"}, false);

    SceneObject& loading = uiCanvas(s, "LoadingPanel", 30);
    uiFullPanel(s, loading, "Dim", {0.05f, 0.06f, 0.08f, 1.0f});
    uiLabel(s, loading, "Loading", "Loading...", 72, {ui::kCenter, ui::kCenter, {0, 0}, {800, 120}}, gold);
    loading.setActive(false);
    manager.loadingPanel = &loading;
}

} // namespace hh
