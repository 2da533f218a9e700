#include "scenes/traffic_scene.h"

#include "gameplay/game_controller_script.h"
#include "gameplay/level.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/paths/path_follower.h"
#include "platform/paths/path_node.h"
#include "platform/paths/spline_path.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/light.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/scene_kit.h"
#include "scenes/time_of_day.h"
#include "scenes/traffic_cars.h"
#include "scenes/ui_kit.h"
#include "traffic/spline_traffic_ai.h"
#include "traffic/traffic_controller.h"
#include "traffic/traffic_damage_controller.h"
#include "traffic/traffic_light_controller.h"
#include "traffic/traffic_light_network.h"
#include "traffic/traffic_light_system.h"
#include "traffic/traffic_object_controller.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace hh {
namespace {

Vec3 flat(const Vec3& v) { return glm::normalize(Vec3(v.x, 0.0f, v.z)); }
Vec3 rightOf(const Vec3& d) { return {d.z, 0.0f, -d.x}; }

/// The box that holds a vehicle's solid colliders, in the vehicle's own frame.
SplineTrafficAI::KeepClear footprintOf(VehicleController& v) {
    Vec3 lo(1e9f), hi(-1e9f);
    for (const BoxCollider* b : v.getComponentsInChildren<BoxCollider>()) {
        if (b->isTrigger) continue;
        for (float sx : {-0.5f, 0.5f}) {
            for (float sz : {-0.5f, 0.5f}) {
                const Vec3 corner = b->center + Vec3(b->size.x * sx, 0.0f, b->size.z * sz);
                const Vec3 local = v.transform().inverseTransformPoint(b->transform().transformPoint(corner));
                lo = glm::min(lo, local);
                hi = glm::max(hi, local);
            }
        }
    }
    SplineTrafficAI::KeepClear k;
    k.body = Ref<Transform>(v.transform());
    k.rigidBody = Ref<RigidBody>(v.rigidBody());
    if (lo.x > hi.x) return k;
    k.centre = Vec3((lo.x + hi.x) * 0.5f, 0.0f, (lo.z + hi.z) * 0.5f);
    k.halfSize = Vec2((hi.x - lo.x) * 0.5f, (hi.z - lo.z) * 0.5f);
    return k;
}

/// Hands the traffic the player's vehicle once it has been spawned (and again when the player takes
/// another), and starts the thinning.
class TrafficHookup : public Component {
public:
    Ref<TrafficController> traffic;
    void update() override {
        TrafficController* tc = traffic.get();
        VehicleController* v = VehicleRegistry::of(engine()).playerVehicle();
        if (!tc || !v || v == m_vehicle.get()) return;
        const bool first = !m_vehicle;
        m_vehicle = Ref<VehicleController>(v);
        tc->player = Ref<SceneObject>(v->sceneObject());
        const SplineTrafficAI::KeepClear footprint = footprintOf(*v);
        for (auto& car : tc->AllVehicles) {
            if (car) car->keepClearOf = footprint;
        }
        if (first) {
            clearSpawn(*tc, footprint);
            tc->CheckStatusOfCars(); // the first view: only the cars near the player live
        }
    }

private:
    /// A car filled onto its street where the player's vehicle has just been put down, or just short of
    /// it, moves on along its street out of the way (a car cannot stop in no distance at all).
    static void clearSpawn(TrafficController& tc, const SplineTrafficAI::KeepClear& vehicle) {
        const Transform* body = vehicle.body.get();
        if (!body) return;
        const Vec3 centre = body->transformPoint(vehicle.centre);
        const Vec3 along = body->forward(), across = body->right();
        for (auto& ref : tc.AllVehicles) {
            SplineTrafficAI* car = ref.get();
            PathFollower* f = car ? car->pathFollower.get() : nullptr;
            if (!f) continue;
            const Vec3 d = car->transform().position() - centre;
            if (std::abs(glm::dot(d, across)) > vehicle.halfSize.x + kSpawnClearance ||
                std::abs(glm::dot(d, along)) > vehicle.halfSize.y + kSpawnClearance)
                continue;
            // Away from the vehicle: on if the vehicle is behind the car, back if it is ahead of it.
            const bool ahead = glm::dot(-d, car->transform().forward()) > 0.0f;
            const PathDirection away = ahead ? opposite(f->direction()) : f->direction();
            const float distance = 2.0f * (vehicle.halfSize.y + kSpawnClearance);
            double to = f->travel(f->percent(), distance, away);
            // A car at its street's end there would turn back at once, into the vehicle's lane right
            // behind it: it goes the other way along its street instead.
            const SplinePath* street = f->spline();
            if (street && street->lengthBetween(f->unclipPercent(f->percent()), f->unclipPercent(to)) < distance - 1.0f)
                to = f->travel(f->percent(), distance, opposite(away));
            f->setPercent(to);
        }
    }
    static constexpr float kSpawnClearance = 12.0f;
    Ref<VehicleController> m_vehicle;
};

/// The traffic cars' head lamps burn while the sun is low (an evening level), looked at twice a second
/// like the street lamps'; by day they light only while a car stands after a hit.
class TrafficHeadLamps : public Component {
public:
    Ref<TrafficController> traffic;
    void update() override {
        const double now = engine().time().unscaledTime();
        if (now < m_nextCheck) return;
        m_nextCheck = now + 0.5;
        if (!m_sun) {
            for (Light* l : engine().findObjectsOfType<Light>())
                if (l->type == LightType::Directional) m_sun = Ref<Light>(l);
        }
        const bool dark = lampsWanted(m_sun.get());
        TrafficController* tc = traffic.get();
        if (!tc || dark == m_dark) return;
        m_dark = dark;
        for (auto& ref : tc->AllVehicles) {
            SplineTrafficAI* car = ref.get();
            if (!car) continue;
            car->_headLightOn = dark;
            if (SceneObject* lamps = car->headLights.get(); lamps && !car->recentCollision()) lamps->setActive(dark);
        }
    }

private:
    double m_nextCheck = 0.0;
    bool m_dark = false;
    Ref<Light> m_sun; // found once: a search walks every object
};

/// One light on a pole at the right-hand kerb of an approach, with its check volume across the
/// approaching lane at the stop line, facing the oncoming traffic.
TrafficLightSystem& approachLight(Scene& s, SceneObject& parent, const Vec3& centre, const Vec3& towards, float halfWidth) {
    Engine& e = s.engine();
    const Vec3 back = -towards; // the way an approaching car comes from
    const Vec3 right = rightOf(towards);
    const Vec3 stop = centre + back * (halfWidth + 2.0f);
    const float facing = yawOf(back);
    SceneObject& pole = marker(s, "TrafficLight", &parent, stop + right * (halfWidth + 0.8f), facing);
    pole.transform().setParent(&parent.transform());
    Material& metal = material(e, "TrafficLightPole", {0.2f, 0.22f, 0.2f});
    ShapeSpec p;
    p.size = {0.2f, 3.4f, 0.2f};
    p.position = {0.0f, 1.7f, 0.0f};
    shapeObject(s, "Pole", &pole, p, metal);
    ShapeSpec box;
    box.size = {0.45f, 1.2f, 0.35f};
    box.position = {0.0f, 3.6f, 0.0f};
    shapeObject(s, "Head", &pole, box, metal);
    SceneObject& lightObj = s.createObject("Signal", &pole);
    lightObj.setActive(false); // the network drives it: no cycle of its own
    auto& light = lightObj.addComponent<TrafficLightSystem>();
    light.controlledByNetwork = true;
    const struct {
        const char* name;
        Vec3 colour;
        float y;
    } lamps[] = {{"Red", {1.0f, 0.1f, 0.05f}, 4.0f}, {"Yellow", {1.0f, 0.75f, 0.05f}, 3.6f}, {"Green", {0.1f, 1.0f, 0.3f}, 3.2f}};
    for (const auto& l : lamps) {
        ShapeSpec ls;
        ls.shape = MeshShape::Sphere;
        ls.size = Vec3(0.28f);
        ls.position = {0.0f, l.y, 0.2f};
        ls.castShadows = false;
        SceneObject& lamp = shapeObject(s, l.name, &lightObj,
                                        ls, material(e, std::string("TrafficLamp") + l.name, l.colour, l.colour * 2.0f));
        auto& glow = lamp.addComponent<Light>();
        glow.color = l.colour;
        glow.range = 6.0f;
        lamp.setActive(false);
        auto& list = l.name[0] == 'R' ? light.Red : l.name[0] == 'Y' ? light.Yellow : light.Green;
        list.emplace_back(&lamp);
    }
    lightObj.setActive(true);
    // The check volume: across the approaching lane, turned to face the cars that come.
    SceneObject& volume = s.createObject("trafficLightAICheck", &lightObj);
    volume.tag = "trafficLightAICheck";
    volume.setLayer("TrafficLight");
    volume.transform().setPosition(stop + right * (halfWidth * 0.5f) + kUp);
    volume.transform().setRotation(eulerToQuat({0.0f, facing, 0.0f}));
    volume.addComponent<BoxCollider>(Vec3(halfWidth, 2.0f, 1.0f)).isTrigger = true;
    return light;
}

} // namespace

std::vector<Street> townStreets(const WorldLayout& world) {
    const int n = static_cast<int>(world.nodes.size());
    std::vector<Street> streets;
    for (const bool country : {false, true}) {
        std::vector<std::vector<int>> at(static_cast<size_t>(n));
        std::vector<int> kind;
        for (int i = 0; i < static_cast<int>(world.roads.size()); ++i) {
            const Road& r = world.roads[static_cast<size_t>(i)];
            if (r.country != country) continue;
            at[static_cast<size_t>(r.from)].push_back(i);
            at[static_cast<size_t>(r.to)].push_back(i);
            kind.push_back(i);
        }
        auto other = [&](int road, int node) {
            const Road& r = world.roads[static_cast<size_t>(road)];
            return r.from == node ? r.to : r.from;
        };
        auto dir = [&](int from, int to) {
            return flat(world.nodes[static_cast<size_t>(to)].position - world.nodes[static_cast<size_t>(from)].position);
        };
        std::set<int> used;
        // The road that carries on from `node` arriving along `heading`, or -1.
        auto carryOn = [&](int node, const Vec3& heading) {
            const auto& here = at[static_cast<size_t>(node)];
            for (int road : here) {
                if (used.count(road)) continue;
                if (glm::dot(dir(node, other(road, node)), heading) > 0.98f) return road;
            }
            if (country && here.size() == 2) {
                for (int road : here) {
                    if (!used.count(road) && glm::dot(dir(node, other(road, node)), heading) > 0.5f) return road;
                }
            }
            return -1;
        };
        for (int road : kind) {
            if (used.count(road)) continue;
            used.insert(road);
            const Road& r = world.roads[static_cast<size_t>(road)];
            std::vector<int> nodes{r.from, r.to};
            for (int next; (next = carryOn(nodes.back(), dir(nodes[nodes.size() - 2], nodes.back()))) >= 0;) {
                used.insert(next);
                nodes.push_back(other(next, nodes.back()));
            }
            for (int prev; nodes.front() != nodes.back() && (prev = carryOn(nodes.front(), dir(nodes[1], nodes.front()))) >= 0;) {
                used.insert(prev);
                nodes.insert(nodes.begin(), other(prev, nodes.front()));
            }
            streets.push_back({std::move(nodes), country});
        }
    }
    return streets;
}

SceneObject& buildCityTraffic(Scene& s, const GameContent& content) {
    Engine& e = s.engine();
    const WorldLayout& world = content.world;
    SceneObject& root = s.createObject("CityTraffic");
    auto& tc = root.addComponent<TrafficController>();
    tc.FarDistanceOfTraffic = 40000;

    // Streets as splines, and a node at every road node two or more of them share.
    const std::vector<Street> streets = townStreets(world);
    std::vector<SplinePath*> splines;
    std::map<int, std::vector<std::pair<SplinePath*, int>>> meets;
    for (size_t i = 0; i < streets.size(); ++i) {
        const Street& street = streets[i];
        // The control points, and the one each road node of the street is at.
        std::vector<Vec3> pts;
        std::vector<int> at;
        auto node = [&](size_t k) { return world.nodes[static_cast<size_t>(street.nodes[k])].position; };
        const size_t last = street.nodes.size() - 1;
        // A ring begins and ends halfway along its first road, where the curve runs straight, so a car
        // going round passes the seam without a kink.
        if (street.closed()) pts.push_back((node(0) + node(1)) * 0.5f);
        for (size_t k = street.closed() ? 1 : 0; k <= last; ++k) {
            if (street.country && k > 0) {
                // Points a little way from each end of the road: the curve keeps to the straight road
                // and rounds only the bends, rather than swinging wide over the whole length.
                const Vec3 a = node(k - 1), b = node(k);
                const float len = glm::length(b - a);
                if (len > 40.0f) {
                    if (!(street.closed() && k == 1)) pts.push_back(a + (b - a) * (12.0f / len));
                    pts.push_back(b + (a - b) * (12.0f / len));
                }
            }
            at.push_back(static_cast<int>(pts.size()));
            pts.push_back(node(k));
        }
        if (street.closed()) {
            const Vec3 a = node(0), b = node(1);
            const float len = glm::length(b - a);
            if (len > 40.0f) pts.push_back(a + (b - a) * (12.0f / len));
            pts.push_back((a + b) * 0.5f);
        }
        auto& sp = s.createObject("Street_" + world.nodes[static_cast<size_t>(streets[i].nodes.front())].id + "_" +
                                      world.nodes[static_cast<size_t>(streets[i].nodes.back())].id,
                                  &root)
                       .addComponent<SplinePath>();
        sp.setPoints(std::move(pts));
        splines.push_back(&sp);
        for (size_t k = street.closed() ? 1 : 0, j = 0; k <= last; ++k, ++j) meets[street.nodes[k]].emplace_back(&sp, at[j]);
    }
    for (const auto& [node, list] : meets) {
        if (list.size() < 2) continue;
        auto& pn = s.createObject("Node_" + world.nodes[static_cast<size_t>(node)].id, &root).addComponent<PathNode>();
        for (const auto& [sp, index] : list) pn.connect(*sp, index);
    }

    // Light networks at the main crossings: where two streets pass straight through each other,
    // the centre one and the four a block in from the corners of the town.
    auto& lights = s.createObject("TrafficLights", &root).addComponent<TrafficLightController>();
    const Vec2 mid = (world.townMin + world.townMax) * 0.5f;
    const Vec2 quarter = (world.townMax - world.townMin) * 0.25f;
    for (const auto& [node, list] : meets) {
        if (list.size() != 2) continue;
        const Vec3 c = world.nodes[static_cast<size_t>(node)].position;
        const Vec2 off = Vec2(c.x, c.z) - mid;
        const bool centre = glm::length(off) < 1.0f;
        const bool inner = std::abs(std::abs(off.x) - quarter.x) < 15.0f && std::abs(std::abs(off.y) - quarter.y) < 15.0f;
        bool through = true;
        for (const auto& [sp, index] : list) through = through && index > 0 && index + 1 < sp->pointCount();
        if (!through || !(centre || inner)) continue;
        SceneObject& crossing = s.createObject("Crossing_" + world.nodes[static_cast<size_t>(node)].id, &root);
        crossing.setActive(false);
        auto& net = crossing.addComponent<TrafficLightNetwork>();
        for (size_t g = 0; g < 2; ++g) {
            SplinePath* sp = list[g].first;
            const Vec3 along = sp->forwardAtPoint(list[g].second);
            for (const Vec3& towards : {along, -along}) {
                TrafficLightSystem& l = approachLight(s, crossing, c, towards, 6.0f);
                (g == 0 ? net.trafficLightsParallel : net.trafficLightsPerpendicular).emplace_back(&l);
            }
        }
        crossing.setActive(true);
        lights.allLights.emplace_back(&net);
    }

    // The cars: evenly spaced on each street, both ways; the streets are one lane each way.
    std::vector<TrafficCarTemplate> models;
    const Vec3 colours[] = {{0.75f, 0.1f, 0.1f}, {0.1f, 0.3f, 0.7f}, {0.85f, 0.85f, 0.82f}, {0.15f, 0.15f, 0.17f},
                            {0.2f, 0.55f, 0.25f}, {0.9f, 0.6f, 0.1f}, {0.5f, 0.5f, 0.55f}};
    LayerMask detect = e.layers().mask({"SplineTraffic", "TrafficLight", "Drivable"});
    for (int m = 0; m < trafficCarModelCount(); ++m) {
        models.push_back([m, &colours, detect](Scene& scene, SceneObject& parent) -> SceneObject& {
            Random& r = scene.engine().random();
            SceneObject& car = buildTrafficCarBody(scene, parent, m, colours[static_cast<size_t>(r.range(0, 7))]);
            auto& f = car.addComponent<PathFollower>();
            f.endBehaviour = PathFollower::EndBehaviour::TurnBack;
            f.turnBackOnCurve = true;
            f.setSpeed(r.range(7.0f, 10.0f));
            auto& ai = car.addComponent<SplineTrafficAI>();
            ai.setUp();
            ai.useJunctions = true;
            ai.toDetect = detect;
            ai.detectDistance = 15.0f; // room to stop from cruise speed when a bus pulls out ahead
            return car;
        });
    }
    // The list's last entry is never drawn: repeat the first so every model can come.
    models.push_back(models.front());
    for (size_t i = 0; i < splines.size(); ++i) {
        SplinePath* sp = splines[i];
        const Street& street = streets[i];
        SceneObject& tool = s.createObject("TrafficFill", &root);
        auto& fill = tool.addComponent<TrafficObjectController>();
        fill.trafficController = Ref<TrafficController>(tc);
        fill.toUseAsSpline = Ref<SplinePath>(sp);
        fill.Both = true;
        fill.outerLane = fill.innerLane; // one lane each way on the town's 12 m streets
        const int cars = street.country ? std::max(2, static_cast<int>(sp->length() / kCountryMetresPerCar)) : kCarsPerStreet;
        fill.SpawnTrafficPM(cars, models);
        tc.allTrafficObjectControllers.emplace_back(&fill);
        for (auto& f : fill.splines) {
            if (street.closed()) f->endBehaviour = PathFollower::EndBehaviour::Loop; // round and round
            if (street.country) f->setSpeed(f->speed() + 3.0f);                       // open road
            if (auto* ai = f->getComponent<SplineTrafficAI>()) tc.AllVehicles.emplace_back(ai);
        }
    }

    // The player's health in traffic: career levels fail when it runs out.
    GameControllerScript* gc = e.findObjectOfType<GameControllerScript>();
    const Level* level = gc ? gc->level.get() : nullptr;
    if (gc && level && level->currentModeType == ModeType::Career) {
        auto& damage = root.addComponent<TrafficDamageController>();
        // The health bar under the level's name, and a red flash over the screen after each hit.
        SceneObject& canvas = uiCanvas(s, "TrafficHealthCanvas", 5);
        Image& frame = uiPanel(s, canvas, "HealthBarHolder", {ui::kTopLeft, ui::kTopLeft, {40.0f, -190.0f}, {360.0f, 34.0f}},
                               ui::kPanelColor);
        Image& bar = uiPanel(s, frame.sceneObject(), "HealthBar", {ui::kLeft, ui::kLeft, {5.0f, 0.0f}, {350.0f, 24.0f}},
                             {0.25f, 0.8f, 0.3f, 1.0f});
        bar.type = Image::Type::Filled;
        Image& flash = uiFullPanel(s, canvas, "DamageImage", {0.9f, 0.1f, 0.05f, 0.25f});
        flash.sceneObject().setActive(false);
        frame.sceneObject().setActive(false);
        damage.healthBarHolder = Ref<SceneObject>(frame.sceneObject());
        damage.healthBar = Ref<Image>(bar);
        damage.damageImage = Ref<SceneObject>(flash.sceneObject());
        Ref<GameControllerScript> gcRef(gc);
        damage.onLevelFailed.add([gcRef] {
            if (gcRef) gcRef->LevelFailed();
        });
        Ref<TrafficDamageController> dmg(damage);
        for (auto& car : tc.AllVehicles) car->onPlayerHit.add([dmg] {
            if (dmg) dmg->TakeDamage();
        });
    }
    root.addComponent<TrafficHookup>().traffic = Ref<TrafficController>(tc);
    root.addComponent<TrafficHeadLamps>().traffic = Ref<TrafficController>(tc);
    tc.InstantiateTraffic();
    return root;
}

} // namespace hh
