/*
 * Turns the content's WorldLayout into scene objects in two independent passes. buildTerrain lays
 * solid ground slabs with a river channel, then stacks thin road, junction and paint boxes a few
 * centimetres above them, bridges the channel and dresses the parking lot. buildTownDressing fills
 * the town blocks with buildings, scatters trees and sets street lamps, drawing its random sizes
 * from one seeded generator. Both passes keep solid or tall things away from the level starts and
 * destinations, and the town pass reuses the river and road queries to find free land. Positions
 * are worked out on the x/z plane, with y as height and the ground's top at 0.
 */
#include "scenes/world_builder.h"

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/render/light.h"
#include "scenes/scene_kit.h"
#include "scenes/street_dressing.h"
#include "scenes/time_of_day.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace hh {

namespace {

constexpr float kGroundDepth = 6.0f;  // the slabs' thickness, so the river banks are walls
// Height of the bed's top. The bed slab is 2 thick, so it ends at -4 - 2 = -6, level with the
// underside of the 6 deep ground slabs, and the channel has no open gap below its walls.
constexpr float kRiverBed = -4.0f;
constexpr float kWaterLevel = -1.2f;

// Dropping the height makes distances and headings depend on the ground plan alone.
Vec3 flat(const Vec3& v) { return {v.x, 0.0f, v.z}; }
float yawAlong(const Vec3& d) { return yawOf(flat(d)); }

// Projects p onto the segment and clamps the result to its ends, so a point beyond an end is
// measured to that end. With a = (0, 0), b = (10, 0) and p = (13, 4), t is 130 / 100 = 1.3,
// clamped to 1, and the distance is the length of (3, 4), which is 5. A segment of zero length
// would divide by zero, so it counts as the point a.
float segmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec2 ab(b.x - a.x, b.z - a.z);
    const Vec2 ap(p.x - a.x, p.z - a.z);
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(ap - ab * t);
}

/// The river's extent across x at a given z (the river runs roughly north to south).
bool riverSpanAt(const WorldLayout& w, float z, float& x0, float& x1) {
    // Takes the first stretch of the path that contains z and interpolates its x there. A path
    // from (10, -100) to (30, 100) is at x = 20 for z = 0, so a width of 12 gives 14 to 26. When
    // no stretch matches, x0 and x1 keep the caller's values, so the result must be checked before
    // they are used.
    for (size_t i = 1; i < w.riverPath.size(); ++i) {
        const Vec3& a = w.riverPath[i - 1];
        const Vec3& b = w.riverPath[i];
        // The product is positive when both ends lie on the same side of z, so the stretch misses
        // it. The second test drops stretches with constant z, which would divide by zero below.
        if ((z - a.z) * (z - b.z) > 0.0f || a.z == b.z) continue;
        const float x = a.x + (b.x - a.x) * (z - a.z) / (b.z - a.z);
        x0 = x - w.riverWidth * 0.5f;
        x1 = x + w.riverWidth * 0.5f;
        return true;
    }
    return false;
}

// Takes edges and a top height, because neighbouring slabs must meet exactly, and converts them to
// the centre and size that a shape needs. A top of 0 with a depth of 6 puts the centre at y = -3.
// The slabs are static solids, so they carry the vehicles.
void slab(Scene& s, SceneObject* parent, const std::string& name, float x0, float x1, float z0, float z1, float top,
          float depth, Material& m) {
    ShapeSpec spec;
    spec.size = {x1 - x0, depth, z1 - z0};
    spec.position = {(x0 + x1) * 0.5f, top - depth * 0.5f, (z0 + z1) * 0.5f};
    spec.solid = Solid::Static;
    spec.castShadows = false;
    shapeObject(s, name, parent, spec, m);
}

} // namespace

// Tests each road against each stretch of the river path, so a road that meets the river more than
// once adds more than one entry. Results follow the order of the roads, and buildTerrain numbers
// its bridges by that order. A path of fewer than two points has no stretch to cross.
std::vector<Crossing> riverCrossings(const WorldLayout& w) {
    std::vector<Crossing> out;
    if (w.riverPath.size() < 2) return out;
    for (const Road& r : w.roads) {
        const Vec3 a = w.nodes[static_cast<size_t>(r.from)].position;
        const Vec3 b = w.nodes[static_cast<size_t>(r.to)].position;
        for (size_t i = 1; i < w.riverPath.size(); ++i) {
            const Vec3 c = w.riverPath[i - 1];
            const Vec3 d = w.riverPath[i];
            // Segment intersection on the ground plane.
            const Vec2 p(a.x, a.z), r2(b.x - a.x, b.z - a.z), q(c.x, c.z), s2(d.x - c.x, d.z - c.z);
            // The cross product of the two directions. It is near zero for parallel lines and for
            // a road of zero length, so skipping those also keeps the normalize below from
            // receiving a zero vector.
            const float denom = r2.x * s2.y - r2.y * s2.x;
            if (std::abs(denom) < 1e-6f) continue;
            // t is the position along the road and u the position along the river stretch, and
            // both must lie in 0 to 1 for the segments to meet. A road from (0, 0) to (100, 0) and
            // a river from (40, -50) to (40, 50) give denom 10000, t = 0.4 and u = 0.5, so the
            // centre is at x = 40, z = 0.
            const float t = ((q.x - p.x) * s2.y - (q.y - p.y) * s2.x) / denom;
            const float u = ((q.x - p.x) * r2.y - (q.y - p.y) * r2.x) / denom;
            if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) continue;
            Crossing x;
            x.center = Vec3(p.x + r2.x * t, 0.0f, p.y + r2.y * t);
            x.direction = glm::normalize(Vec3(r2.x, 0.0f, r2.y));
            x.roadWidth = r.width;
            out.push_back(x);
        }
    }
    return out;
}

// Measures to centre lines, so callers must add the road's half width to their margin. Without
// roads the result stays at 1e9, which passes a minimum distance test.
float distanceToRoads(const WorldLayout& w, const Vec3& p) {
    float best = 1e9f;
    for (const Road& r : w.roads)
        best = std::min(best, segmentDistance(p, w.nodes[static_cast<size_t>(r.from)].position,
                                              w.nodes[static_cast<size_t>(r.to)].position));
    return best;
}

SceneObject& buildTerrain(Scene& scene, const GameContent& content) {
    Engine& e = scene.engine();
    const WorldLayout& w = content.world;
    SceneObject& root = scene.createObject("World");
    Material& grass = material(e, "Grass", {0.36f, 0.55f, 0.25f});
    Material& bank = material(e, "RiverBank", {0.45f, 0.38f, 0.28f});
    Material& water = material(e, "Water", {0.16f, 0.42f, 0.62f}, Vec3(0.0f), 0.8f);
    Material& asphalt = material(e, "Asphalt", {0.22f, 0.22f, 0.24f});
    Material& country = material(e, "CountryAsphalt", {0.28f, 0.28f, 0.29f});
    Material& concrete = material(e, "Concrete", {0.62f, 0.62f, 0.6f});
    Material& paint = material(e, "RoadPaint", {0.95f, 0.95f, 0.92f});
    // Near by the ground shows its grain: grass in clumps, worn asphalt, paving slabs on the pavements.
    for (auto [m, kind, metres] : {std::tuple{&grass, DetailTexture::Grass, 4.0f}, {&asphalt, DetailTexture::Asphalt, 6.0f},
                                   {&country, DetailTexture::Asphalt, 6.0f}, {&concrete, DetailTexture::Paving, 2.0f}}) {
        m->detail = kind;
        m->detailScale = metres;
    }
    Material& dashes = material(e, "LaneDashes", {0.95f, 0.95f, 0.92f});
    dashes.stripeSpacing = 6.0f;
    // The same colour as the Asphalt material, so the striped part looks like the town road's
    // surface. Change the two together.
    dashes.stripeColor = Vec4(0.22f, 0.22f, 0.24f, 1.0f);

    // Ground on both sides of the river, and the river bed between.
    float rx0 = 0.0f, rx1 = 0.0f;
    // One span, taken at z = 0, serves the full length of the map, because the ground is made of
    // boxes aligned with the axes. If the river path does not reach z = 0, the ground becomes a
    // single slab without a channel.
    const bool river = riverSpanAt(w, 0.0f, rx0, rx1);
    SceneObject& ground = scene.createObject("Ground", &root);
    if (river) {
        slab(scene, &ground, "GroundWest", w.boundsMin.x, rx0, w.boundsMin.y, w.boundsMax.y, 0.0f, kGroundDepth, grass);
        slab(scene, &ground, "GroundEast", rx1, w.boundsMax.x, w.boundsMin.y, w.boundsMax.y, 0.0f, kGroundDepth, grass);
        slab(scene, &ground, "RiverBed", rx0, rx1, w.boundsMin.y, w.boundsMax.y, kRiverBed, 2.0f, bank);
        ShapeSpec surface;
        surface.shape = MeshShape::Plane;
        surface.size = {rx1 - rx0, 0.0f, w.boundsMax.y - w.boundsMin.y};
        surface.position = {(rx0 + rx1) * 0.5f, kWaterLevel, (w.boundsMin.y + w.boundsMax.y) * 0.5f};
        surface.castShadows = false;
        shapeObject(scene, "RiverSurface", &root, surface, water);
        SceneObject& volume = scene.createObject("RiverWater", &root);
        volume.tag = "Water";
        // Centred at -1.2 - 0.8 = -2.0 and 3 high, the box reaches from -3.5 to -0.5. Its top
        // therefore lies below the ground's surface, and a vehicle has to drop into the channel to
        // touch it.
        volume.transform().setPosition(surface.position + Vec3(0.0f, -0.8f, 0.0f));
        // A trigger, so the water reports contact but does not hold a vehicle up. It is 1 m
        // narrower than the channel, which keeps it half a metre off each bank.
        volume.addComponent<BoxCollider>(Vec3(rx1 - rx0 - 1.0f, 3.0f, surface.size.z)).isTrigger = true;
    } else {
        slab(scene, &ground, "Ground", w.boundsMin.x, w.boundsMax.x, w.boundsMin.y, w.boundsMax.y, 0.0f, kGroundDepth, grass);
    }

    // Lakes: a shallow surface on the ground with a volume that catches a vehicle driving in.
    for (size_t i = 0; i < w.lakes.size(); ++i) {
        const auto& lake = w.lakes[i];
        ShapeSpec disc;
        disc.shape = MeshShape::Cylinder;
        // Thickness first, then the diameter twice: the cylinder's axis is its own x, and the
        // quarter turn about z below stands that axis upright so that the disc lies flat. The
        // round junction plates are built the same way.
        disc.size = {0.1f, lake.radius * 2.0f, lake.radius * 2.0f};
        disc.position = lake.center + Vec3(0.0f, 0.03f, 0.0f);
        disc.castShadows = false;
        SceneObject& surface = shapeObject(scene, "Lake" + std::to_string(i), &root, disc, water);
        surface.transform().setLocalRotation(eulerToQuat({0.0f, 0.0f, 90.0f}));
        SceneObject& volume = scene.createObject("LakeWater" + std::to_string(i), &root);
        volume.tag = "Water";
        // The ground is not dug out under a lake, so this volume stands on it, from 0 to 1.5. Its
        // side is 1.5 radii against the disc's 2: with a radius of 20 the box ends 15 from the
        // centre, so a vehicle coming straight at a side is 5 m into the water before it counts.
        volume.transform().setPosition(lake.center + Vec3(0.0f, 0.75f, 0.0f));
        volume.addComponent<BoxCollider>(Vec3(lake.radius * 1.5f, 1.5f, lake.radius * 1.5f)).isTrigger = true;
    }

    // Roads: the surface, a dashed centre line, and junction plates where they meet.
    SceneObject& roads = scene.createObject("Roads", &root);
    for (size_t i = 0; i < w.roads.size(); ++i) {
        const Road& r = w.roads[i];
        const Vec3 a = w.nodes[static_cast<size_t>(r.from)].position;
        const Vec3 b = w.nodes[static_cast<size_t>(r.to)].position;
        const Vec3 d = flat(b - a);
        const float len = glm::length(d);
        ShapeSpec strip;
        strip.size = {r.width, 0.04f, len};
        // The strip is 0.04 thick and centred at 0.02, so it rests on the ground with its top at
        // 0.04. The other layers are set against that height to avoid surfaces in the same plane,
        // which would flicker.
        strip.position = (a + b) * 0.5f + Vec3(0.0f, 0.02f, 0.0f);
        strip.yaw = yawAlong(d);
        strip.castShadows = false;
        SceneObject& road = shapeObject(scene, "Road" + std::to_string(i), &roads, strip, r.country ? country : asphalt);
        ShapeSpec line;
        // Lines stop short of the junctions. For a road 10 wide and 100 long the line is 100 - 12
        // = 88, ending 6 m before each node, just outside a square plate that reaches 5.5 m. The
        // floor of 1 keeps the size positive on very short roads.
        line.size = {0.18f, 0.02f, std::max(len - r.width * 1.2f, 1.0f)};
        // Relative to the road object, whose centre is already at 0.02. The line thus spans 0.04
        // to 0.06, sitting on the asphalt, and turns with the road's yaw.
        line.position = {0.0f, 0.03f, 0.0f};
        line.castShadows = false;
        shapeObject(scene, "CentreLine", &road, line, dashes);
        if (!r.country) {
            for (const float side : {-1.0f, 1.0f}) {
                ShapeSpec edge;
                edge.size = {0.15f, 0.02f, std::max(len - r.width * 1.2f, 1.0f)};
                edge.position = {side * (r.width * 0.5f - 0.4f), 0.03f, 0.0f};
                edge.castShadows = false;
                shapeObject(scene, "EdgeLine", &road, edge, paint);
                ShapeSpec kerb;
                // The 7 is two pavement widths. On a 10 m road each end stops 5 + 3.5 = 8.5 m
                // before the node, which leaves room for a crossing road of equal width and its
                // own pavement.
                kerb.size = {3.5f, 0.12f, std::max(len - r.width - 7.0f, 1.0f)};
                // The inner side meets the road's edge, as half of 3.5 is 1.75. In height the slab
                // runs from 0 to 0.12, so it stands 0.08 above the asphalt.
                kerb.position = {side * (r.width * 0.5f + 1.75f), 0.04f, 0.0f};
                kerb.castShadows = false;
                shapeObject(scene, "Pavement", &road, kerb, concrete);
            }
        }
    }
    // Covers the ends of the road strips at each node with a plate as wide as the widest road
    // there. Three or more roads get a square 1 m wider, while a bend or a dead end gets a disc
    // that rounds off the corner. The plate's top is at 0.05, above the strips at 0.04, so it
    // hides their overlap. Nodes without roads get nothing.
    for (size_t i = 0; i < w.nodes.size(); ++i) {
        float width = 0.0f;
        int roadsHere = 0;
        for (const Road& r : w.roads) {
            if (r.from == static_cast<int>(i) || r.to == static_cast<int>(i)) {
                width = std::max(width, r.width);
                ++roadsHere;
            }
        }
        if (roadsHere == 0) continue;
        ShapeSpec plate;
        plate.shape = roadsHere > 2 ? MeshShape::Box : MeshShape::Cylinder;
        plate.size = roadsHere > 2 ? Vec3(width + 1.0f, 0.05f, width + 1.0f) : Vec3(0.05f, width, width);
        plate.position = w.nodes[i].position + Vec3(0.0f, 0.025f, 0.0f);
        plate.castShadows = false;
        SceneObject& j = shapeObject(scene, "Junction" + w.nodes[i].id, &roads, plate, asphalt);
        if (roadsHere <= 2) j.transform().setLocalRotation(eulerToQuat({0.0f, 0.0f, 90.0f}));
    }

    // Bridges where roads cross the river: a deck flush with the road, and railings.
    Material& rail = material(e, "BridgeRail", {0.75f, 0.72f, 0.68f});
    const auto crossings = riverCrossings(w);
    for (size_t i = 0; i < crossings.size(); ++i) {
        const Crossing& x = crossings[i];
        // The bridge's own z runs along the road, so the parts below are placed as if the road ran
        // straight north to south.
        SceneObject& bridge = marker(scene, "Bridge" + std::to_string(i), &root, x.center, yawAlong(x.direction));
        // Where a road crosses at a right angle, this puts 7 m of deck on each bank.
        const float length = w.riverWidth + 14.0f;
        ShapeSpec deck;
        deck.size = {x.roadWidth + 2.0f, 1.0f, length};
        // The deck is 1 thick and centred at -0.49, so its top is at 0.01. It has to be solid,
        // since the ground slabs leave a gap here, and the 1 cm rise keeps its top out of the
        // ground's plane without making a real step.
        deck.position = {0.0f, -0.49f, 0.0f};
        deck.solid = Solid::Static;
        shapeObject(scene, "Deck", &bridge, deck, concrete);
        ShapeSpec top;
        top.size = {x.roadWidth, 0.04f, length};
        // Spans 0.01 to 0.05, resting on the deck and covering the road strip at 0.04. The centre
        // line reaches 0.06 and still shows.
        top.position = {0.0f, 0.03f, 0.0f};
        top.castShadows = false;
        shapeObject(scene, "DeckRoad", &bridge, top, country);
        for (const float side : {-1.0f, 1.0f}) {
            ShapeSpec r;
            r.size = {0.3f, 1.1f, length};
            // The deck is 1 m wider than the road on each side. A railing 0.3 thick at an offset
            // of 0.85 ends exactly at that edge and takes nothing from the road's width.
            r.position = {side * (x.roadWidth * 0.5f + 0.85f), 0.55f, 0.0f};
            r.solid = Solid::Static;
            shapeObject(scene, "Railing", &bridge, r, rail);
        }
    }

    // The parking lot: a concrete apron with a painted border.
    const Vec2 lo = w.parkingLotMin, hi = w.parkingLotMax;
    // The lot's corners are ground coordinates, with y of the Vec2 meaning z. An empty or reversed
    // rectangle skips the lot, its hedges and its surroundings together.
    if (hi.x > lo.x && hi.y > lo.y) {
        SceneObject& lot = marker(scene, "ParkingLot", &root, Vec3((lo.x + hi.x) * 0.5f, 0.0f, (lo.y + hi.y) * 0.5f));
        ShapeSpec apron;
        apron.size = {hi.x - lo.x, 0.04f, hi.y - lo.y};
        apron.position = {0.0f, 0.02f, 0.0f};
        apron.castShadows = false;
        Material& yard = material(e, "LotConcrete", {0.4f, 0.4f, 0.42f});
        yard.detail = DetailTexture::Concrete; // cast slabs 4 m a side
        yard.detailScale = 8.0f;
        shapeObject(scene, "Apron", &lot, apron, yard);
        const Vec2 half((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f);
        // The first two lines run along x at the low and high z edges, the last two along z at the
        // low and high x edges, all 1 m inside the apron.
        for (int k = 0; k < 4; ++k) {
            ShapeSpec line;
            const bool alongX = k < 2;
            line.size = alongX ? Vec3(hi.x - lo.x, 0.02f, 0.25f) : Vec3(0.25f, 0.02f, hi.y - lo.y);
            line.position = alongX ? Vec3(0.0f, 0.05f, (k == 0 ? -1.0f : 1.0f) * (half.y - 1.0f))
                                   : Vec3((k == 2 ? -1.0f : 1.0f) * (half.x - 1.0f), 0.05f, 0.0f);
            line.castShadows = false;
            shapeObject(scene, "LotLine", &lot, line, paint);
        }
        // Round it: painted bays along the north and south edges, floodlights on the edges, and a
        // hedge outside them, so that the lot reads as a yard and not a slab without end. Looks
        // only: nothing here stops a vehicle.
        Material& hedge = material(e, "Hedge", {0.18f, 0.38f, 0.16f});
        Material& mast = material(e, "FloodlightMast", {0.45f, 0.47f, 0.5f});
        Material& flood = material(e, "Floodlight", {1.0f, 0.97f, 0.85f}, Vec3(0.8f, 0.78f, 0.65f));
        // Children of the lot are placed relative to its centre, while level positions are in
        // world space, so the tests below add this offset. A plain sum is enough because the lot
        // has no yaw.
        const Vec3 centre = lot.transform().position();
        // Keeps an object of the given radius at least 10 m from the start and destination of
        // every level, ignoring height.
        const auto clearOfLevels = [&](const Vec3& p, float radius) {
            for (const LevelEntry& l : content.levels)
                if (glm::length(flat(p - l.destination.position)) < radius + 10.0f ||
                    glm::length(flat(p - l.start.position)) < radius + 10.0f)
                    return false;
            return true;
        };
        int bays = 0;
        for (const float edge : {-1.0f, 1.0f}) {
            for (float x = -half.x + 8.0f; x < half.x - 8.0f; x += 3.5f) {
                // Each line is 5.5 long and centred 4.5 from the edge, so it runs from 1.75 to
                // 7.25 m inside and does not touch the border line at 1 m. Lines near a level's
                // start or destination are left out, and the names still count on without gaps.
                if (!clearOfLevels(centre + Vec3(x, 0.0f, edge * (half.y - 4.5f)), 6.0f)) continue;
                ShapeSpec bay;
                bay.size = {0.15f, 0.02f, 5.5f};
                bay.position = {x, 0.05f, edge * (half.y - 4.5f)};
                bay.castShadows = false;
                shapeObject(scene, "BayLine" + std::to_string(bays++), &lot, bay, paint);
            }
        }
        for (int k = 0; k < 4; ++k) {
            const bool alongX = k < 2;
            const float sign = (k % 2 == 0) ? -1.0f : 1.0f;
            ShapeSpec row;
            // The extra 4 m closes the corners. With a half width of 50, a row along x reaches 52,
            // and the row beside it fills 50.8 to 52.2, so the two overlap.
            row.size = alongX ? Vec3(hi.x - lo.x + 4.0f, 1.6f, 1.4f) : Vec3(1.4f, 1.6f, hi.y - lo.y + 4.0f);
            row.position = alongX ? Vec3(0.0f, 0.8f, sign * (half.y + 1.5f)) : Vec3(sign * (half.x + 1.5f), 0.8f, 0.0f);
            shapeObject(scene, "Hedge", &lot, row, hedge);
            const float run = alongX ? hi.x - lo.x : hi.y - lo.y;
            // Starts 20 m from one corner and keeps more than 10 m from the other. A side of 100
            // gets masts at -30 and 15, as the next step, 60, is past the limit of 40.
            for (float t = -run * 0.5f + 20.0f; t < run * 0.5f - 10.0f; t += 45.0f) {
                const Vec3 at = alongX ? Vec3(t, 0.0f, sign * (half.y - 0.5f)) : Vec3(sign * (half.x - 0.5f), 0.0f, t);
                if (!clearOfLevels(centre + at, 3.0f)) continue;
                ShapeSpec pole;
                pole.size = {0.3f, 10.0f, 0.3f};
                pole.position = at + Vec3(0.0f, 5.0f, 0.0f);
                shapeObject(scene, "FloodlightMast", &lot, pole, mast);
                ShapeSpec lamp;
                lamp.size = {1.2f, 0.35f, 0.6f};
                lamp.position = at + Vec3(0.0f, 10.0f, 0.0f);
                lamp.castShadows = false;
                // The lamp shines through its material alone; no Light component is added, unlike
                // on the street lamps.
                shapeObject(scene, "Floodlight", &lot, lamp, flood);
            }
        }
        buildLotSurroundings(scene, root, content);
    }
    return root;
}

SceneObject& buildTownDressing(Scene& scene, const GameContent& content) {
    Engine& e = scene.engine();
    const WorldLayout& w = content.world;
    SceneObject& root = scene.createObject("Town");
    // Buildings and trees share this one sequence, so an extra or missing draw changes everything
    // placed after it. A rejected plot draws no wall colour, which means that moving a level's
    // start or destination can also reshape the rest of the town.
    Random rng(static_cast<std::uint64_t>(w.townSeed));
    const Vec3 facades[] = {{0.78f, 0.72f, 0.62f}, {0.66f, 0.5f, 0.42f}, {0.55f, 0.6f, 0.68f},
                            {0.85f, 0.82f, 0.76f}, {0.6f, 0.56f, 0.5f}, {0.72f, 0.45f, 0.35f}};
    std::vector<Material*> walls;
    // Each facade colour has its own window rhythm: bay width and storey height (offices tall and
    // narrow, houses low and wide); the windows are painted by the renderer on the upright faces.
    const Vec2 bays[] = {{3.2f, 3.3f}, {2.6f, 3.0f}, {2.2f, 3.8f}, {3.6f, 3.1f}, {2.8f, 3.4f}, {4.0f, 3.0f}};
    // The warm colours are brick; the pale and the blue-grey ones rendered walls.
    const bool brick[] = {true, true, false, false, true, true};
    // The loop runs over the facade colours and indexes the other two tables alongside, so a new
    // colour needs an entry in bays and in brick as well.
    for (size_t i = 0; i < std::size(facades); ++i) {
        Material& m = material(e, "Facade" + std::to_string(i), facades[i]);
        m.facade = Vec4(bays[i], 0.45f, 0.0f);
        if (brick[i]) m.detail = DetailTexture::Brick; // a metre a tile: bricks 25 cm long
        walls.push_back(&m);
    }
    Material& roof = material(e, "Roof", {0.3f, 0.28f, 0.3f});
    Material& ledge = material(e, "Ledge", {0.82f, 0.8f, 0.76f});
    Material& shopGlass = material(e, "ShopWindow", {0.2f, 0.26f, 0.32f}, Vec3(0.04f, 0.05f, 0.07f));
    const Vec3 awnings[] = {{0.75f, 0.2f, 0.18f}, {0.15f, 0.45f, 0.3f}, {0.2f, 0.3f, 0.6f}, {0.85f, 0.6f, 0.15f}};

    const auto clearOfLevels = [&](const Vec3& p, float radius) {
        for (const LevelEntry& l : content.levels) {
            if (glm::length(flat(p - l.destination.position)) < radius + 10.0f) return false;
            if (glm::length(flat(p - l.start.position)) < radius + 10.0f) return false;
        }
        return true;
    };
    const auto inLot = [&](const Vec3& p, float margin) {
        return p.x > w.parkingLotMin.x - margin && p.x < w.parkingLotMax.x + margin && p.z > w.parkingLotMin.y - margin &&
               p.z < w.parkingLotMax.y + margin;
    };
    // The river is tested at the point's own z, so the margin follows the path's bends. Lakes are
    // tested as circles.
    const auto inWater = [&](const Vec3& p, float margin) {
        float x0 = 0, x1 = 0;
        if (riverSpanAt(w, p.z, x0, x1) && p.x > x0 - margin && p.x < x1 + margin) return true;
        for (const auto& lake : w.lakes)
            if (glm::length(flat(p - lake.center)) < lake.radius + margin) return true;
        return false;
    };

    // Buildings: rows along the inside of every town block, set back from the streets.
    SceneObject& buildings = scene.createObject("Buildings", &root);
    int made = 0;
    // Steps from street line to street line. The next line is the nearest node more than 1 m
    // further on, so nodes of the current street are not found again and each step moves forward.
    // A town from 0 to 200 with nodes at x = 0, 80 and 200 gives columns 0 to 80 and 80 to 200.
    // Without a further node the column ends at the town's border.
    for (float bx = w.townMin.x; bx < w.townMax.x - 1.0f;) {
        // Blocks run between the town's street lines, found from the road nodes inside the town.
        float nextX = w.townMax.x;
        for (const RoadNode& n : w.nodes)
            if (n.position.x > bx + 1.0f && n.position.x < nextX && n.position.z >= w.townMin.y && n.position.z <= w.townMax.y)
                nextX = n.position.x;
        for (float bz = w.townMin.y; bz < w.townMax.y - 1.0f;) {
            float nextZ = w.townMax.y;
            for (const RoadNode& n : w.nodes)
                if (n.position.z > bz + 1.0f && n.position.z < nextZ && n.position.x >= w.townMin.x && n.position.x <= w.townMax.x)
                    nextZ = n.position.z;
            // The 11 m are measured from the street's centre line. On a 10 m road with a 3.5 m
            // pavement, that leaves 2.5 m in front of the buildings. A block must be more than 42
            // m across both ways to be built on.
            const float x0 = bx + 11.0f, x1 = nextX - 11.0f, z0 = bz + 11.0f, z1 = nextZ - 11.0f;
            if (x1 - x0 > 20.0f && z1 - z0 > 20.0f) {
                // Walk the block's edge, placing buildings of random frontage.
                for (int side = 0; side < 4; ++side) {
                    // Sides 0 and 2 run along x at the low and high z edge, and sides 1 and 3 run
                    // along z at the high and low x edge.
                    const bool alongX = side % 2 == 0;
                    const float start = alongX ? x0 : z0;
                    const float end = alongX ? x1 : z1;
                    for (float at = start; at < end - 8.0f;) {
                        // The last building is cut to the space left, and the loop's limit keeps
                        // that above 8 m. On a side from 11 to 69, draws of 25, 20 and 18 give
                        // frontages of 25, 20 and 13.
                        const float frontage = std::min(rng.range(14.0f, 30.0f), end - at);
                        const float depth = rng.range(12.0f, 20.0f);
                        const float height = rng.range(7.0f, 28.0f);
                        Vec3 center;
                        // Adding half the depth keeps the front wall on the block's inner line
                        // however deep the building is.
                        if (alongX) center = {at + frontage * 0.5f, 0.0f, side == 0 ? z0 + depth * 0.5f : z1 - depth * 0.5f};
                        else center = {side == 1 ? x1 - depth * 0.5f : x0 + depth * 0.5f, 0.0f, at + frontage * 0.5f};
                        // Taking 1.5 off the frontage leaves an alley between neighbours in a row.
                        const Vec3 size = alongX ? Vec3(frontage - 1.5f, height, depth) : Vec3(depth, height, frontage - 1.5f);
                        if (clearOfLevels(center, std::max(size.x, size.z) * 0.5f) && distanceToRoads(w, center) > 6.0f + std::min(size.x, size.z) * 0.5f) {
                            ShapeSpec body;
                            body.size = size;
                            body.position = center + Vec3(0.0f, height * 0.5f, 0.0f);
                            body.solid = Solid::Static;
                            SceneObject& b = shapeObject(scene, "Building" + std::to_string(made++), &buildings, body,
                                                         *walls[static_cast<size_t>(rng.range(0, static_cast<int>(walls.size())))]);
                            ShapeSpec top;
                            // Parts of a building are placed from the body's centre, so the ground
                            // is at -height / 2 and the top of the walls at +height / 2. The roof
                            // slab rests on the latter and juts out 0.3 on each side.
                            top.size = {size.x + 0.6f, 0.6f, size.z + 0.6f};
                            top.position = {0.0f, height * 0.5f + 0.3f, 0.0f};
                            shapeObject(scene, "Roof", &b, top, roof);
                            // A ledge over the ground floor; every other building has a shop
                            // front under an awning on its street side.
                            ShapeSpec band;
                            band.size = {size.x + 0.3f, 0.35f, size.z + 0.3f};
                            band.position = {0.0f, -height * 0.5f + 3.2f, 0.0f};
                            band.castShadows = false;
                            shapeObject(scene, "Ledge", &b, band, ledge);
                            // The counter has already moved on for this building, so the one named
                            // Building1 is the first to get a shop.
                            if (made % 2 == 0) {
                                const Vec3 toStreet = alongX ? Vec3(0.0f, 0.0f, side == 0 ? -1.0f : 1.0f)
                                                             : Vec3(side == 1 ? 1.0f : -1.0f, 0.0f, 0.0f);
                                const float half = alongX ? size.z * 0.5f : size.x * 0.5f;
                                const float run = (alongX ? size.x : size.z) - 1.0f;
                                ShapeSpec shop;
                                shop.size = alongX ? Vec3(run, 2.2f, 0.1f) : Vec3(0.1f, 2.2f, run);
                                // Above the ground, the glass spans 0.4 to 2.6, the awning 2.5 to
                                // 3.0 and the ledge starts at 3.025, so the three stack without a
                                // collision between awning and ledge. The glass stands 0.08 proud
                                // of the wall, which keeps it from flickering against it.
                                shop.position = toStreet * (half + 0.03f) + Vec3(0.0f, -height * 0.5f + 1.5f, 0.0f);
                                shop.castShadows = false;
                                shapeObject(scene, "ShopFront", &b, shop, shopGlass);
                                ShapeSpec awning;
                                awning.shape = MeshShape::Ramp;
                                // Given in the awning's own axes, as the yaw below turns it to the
                                // wall. The shop front has no yaw, so its size is swapped by hand
                                // instead. At half + 0.8 the 1.6 deep awning touches the wall with
                                // its back edge.
                                awning.size = {run, 0.5f, 1.6f};
                                awning.position = toStreet * (half + 0.8f) + Vec3(0.0f, -height * 0.5f + 2.75f, 0.0f);
                                awning.yaw = yawAlong(-toStreet);
                                shapeObject(scene, "Awning", &b, awning,
                                            material(e, "Awning" + std::to_string(made % 4), awnings[made % 4]));
                            }
                        }
                        // Runs for rejected plots too, which leaves a gap in the row and lets the
                        // loop end.
                        at += frontage;
                    }
                }
            }
            bz = nextZ;
        }
        bx = nextX;
    }

    // Trees in the countryside, away from roads, water, the lot and the town.
    SceneObject& trees = scene.createObject("Trees", &root);
    Material& bark = material(e, "Bark", {0.4f, 0.28f, 0.18f});
    // Three greens, and one tree in three a conifer, so that a wood is not a row of equal balls.
    Material* leaves[] = {&material(e, "Leaves", {0.2f, 0.45f, 0.2f}), &material(e, "LeavesLight", {0.36f, 0.55f, 0.22f}),
                          &material(e, "LeavesDark", {0.13f, 0.33f, 0.18f})};
    int planted = 0;
    // Draws random points and keeps those on free land. The limit on attempts ends the loop when
    // the map has too little room for 420 trees, so fewer may be planted.
    for (int attempt = 0; attempt < 2500 && planted < 420; ++attempt) {
        const Vec3 p(rng.range(w.boundsMin.x + 20.0f, w.boundsMax.x - 20.0f), 0.0f,
                     rng.range(w.boundsMin.y + 20.0f, w.boundsMax.y - 20.0f));
        const bool inTown = p.x > w.townMin.x - 15.0f && p.x < w.townMax.x + 15.0f && p.z > w.townMin.y - 15.0f &&
                            p.z < w.townMax.y + 15.0f;
        if (inTown || inLot(p, 15.0f) || inWater(p, 8.0f) || distanceToRoads(w, p) < 14.0f || !clearOfLevels(p, 4.0f))
            continue;
        const bool conifer = planted % 3 == 1;
        const float h = conifer ? rng.range(8.0f, 13.0f) : rng.range(5.0f, 9.0f);
        SceneObject& tree = marker(scene, "Tree" + std::to_string(planted++), &trees, p);
        ShapeSpec trunk;
        trunk.size = {0.6f, h * 0.5f, 0.6f};
        // The trunk stands on the ground and ends at half the tree's height. The crown starts
        // lower than that, at 0.45 of the height or less for a round one and 0.15 for a cone, so
        // no gap shows between them.
        trunk.position = {0.0f, h * 0.25f, 0.0f};
        trunk.solid = Solid::Static;
        shapeObject(scene, "Trunk", &tree, trunk, bark);
        ShapeSpec crown;
        crown.shape = conifer ? MeshShape::Cone : MeshShape::Sphere;
        crown.size = conifer ? Vec3(h * 0.38f, h * 0.8f, h * 0.38f) : Vec3(h * 0.6f, h * rng.range(0.5f, 0.65f), h * 0.6f);
        crown.position = {0.0f, conifer ? h * 0.55f : h * 0.7f, 0.0f};
        shapeObject(scene, "Crown", &tree, crown, *leaves[conifer ? 2 : static_cast<size_t>(planted % 2)]);
    }

    // Street lamps along the town's streets.
    SceneObject& lamps = scene.createObject("StreetLamps", &root);
    auto& dusk = lamps.addComponent<DuskSwitch>();
    Material& pole = material(e, "LampPole", {0.25f, 0.27f, 0.3f});
    Material& bulb = material(e, "LampBulb", {1.0f, 0.95f, 0.8f}, Vec3(0.9f, 0.85f, 0.6f));
    int lampCount = 0;
    for (const Road& r : w.roads) {
        if (r.country) continue;
        const Vec3 a = w.nodes[static_cast<size_t>(r.from)].position;
        const Vec3 b = w.nodes[static_cast<size_t>(r.to)].position;
        const Vec3 d = glm::normalize(flat(b - a));
        // The direction turned a quarter, so the lamps stand along one side of the street. For a
        // road heading along +z this is +x.
        const Vec3 side(d.z, 0.0f, -d.x);
        const float len = glm::length(flat(b - a));
        // A 100 m street gets lamps at 20 and 60 m, as 100 is past the limit of 85. With a width
        // of 10 they stand 6.2 m from the centre line, on the pavement. Streets of 35 m or less
        // get none.
        for (float t = 20.0f; t < len - 15.0f; t += 40.0f) {
            const Vec3 p = a + d * t + side * (r.width * 0.5f + 1.2f);
            if (!clearOfLevels(p, 1.0f)) continue;
            SceneObject& lamp = marker(scene, "Lamp" + std::to_string(lampCount++), &lamps, p, yawAlong(-side));
            ShapeSpec post;
            post.size = {0.2f, 6.0f, 0.2f};
            post.position = {0.0f, 3.0f, 0.0f};
            post.solid = Solid::Static;
            shapeObject(scene, "Post", &lamp, post, pole);
            ShapeSpec head;
            head.size = {0.5f, 0.2f, 1.2f};
            // The lamp is turned towards the road, so moving the head along its own z hangs it
            // over the street side of the post.
            head.position = {0.0f, 6.0f, 0.5f};
            SceneObject& lit = shapeObject(scene, "Head", &lamp, head, bulb);
            auto& light = lit.addComponent<Light>();
            light.type = LightType::Point;
            light.color = {1.0f, 0.85f, 0.6f};
            light.intensity = 1.5f;
            light.range = 10.0f;
            // Lamps start dark and are handed to the shared DuskSwitch. Nothing here turns them
            // on, so a light missing from its list would stay off.
            light.setEnabled(false);
            dusk.lamps.emplace_back(&light);
        }
    }
    buildStreetDressing(scene, root, content);
    return root;
}

} // namespace hh
