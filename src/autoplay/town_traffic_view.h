// What the bot driver and the autoplay report see of the town's traffic: the live traffic cars and
// the stop lines of the lights, found once in the city-traffic scene.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

#include <cstdint>
#include <vector>

namespace hh {

class Engine;
class SceneObject;
class TrafficController;
class TrafficLightSystem;
class SplineTrafficAI;
class VehicleController;
class DrivingPath;

class TownTrafficView {
public:
    struct StopLine {
        Ref<SceneObject> volume; // faces the traffic it stops
        Ref<TrafficLightSystem> light;
        float halfWidth = 3.0f;
        float lastAlong = -1.0f; // the watched vehicle's nose ahead of the line last frame
        bool fromGreen = false;  // the yellow now showing followed a green (not a red)
        // The volume as last read: whether it is live, where it is and which way it faces.
        bool live = false;
        std::uint64_t poseVersion = 0;
        Vec3 at{0.0f}, facing{0.0f};
    };

    /// Finds the traffic of the loaded scenes (once it is there); false while there is none.
    bool refresh(Engine& engine);
    TrafficController* traffic() const { return m_traffic.get(); }
    std::vector<StopLine>& stopLines() { return m_lines; }

    /// The highest speed (m/s) at which `vehicle` can still stop in time for what is ahead of it in its
    /// lane: traffic cars, and red or yellow lights facing it (a yellow it can no longer stop for is
    /// driven through). Large when the way is clear.
    /// With a planned line (and how far along it the vehicle is), "in its lane" means near that line,
    /// so a turning vehicle looks where it is going rather than where it points.
    float safeSpeed(const VehicleController& vehicle, float deceleration, const DrivingPath* path = nullptr,
                    float progress = 0.0f);
    /// No traffic car within `distance` metres behind the vehicle's origin, near its line.
    bool clearBehind(const VehicleController& vehicle, float distance) const;
    /// Distance from the vehicle's origin to its nose.
    static float noseOf(const VehicleController& vehicle);

private:
    Ref<TrafficController> m_traffic;
    // A search walks every object: a town found without traffic is searched again only once another
    // scene has loaded (the traffic comes with a scene of its own).
    size_t m_searchedAtLoads = static_cast<size_t>(-1);
    std::vector<StopLine> m_lines;
    std::vector<Vec3> m_junctions; // where streets meet
    struct OnLine {
        Vec3 junction;
        float along; // metres along the line to within the junction
        float entry; // metres the nose can go before it
    };
    std::vector<OnLine> m_onLine; // the junctions ahead on the line, kept between calls
    struct NearCar {
        const SplineTrafficAI* car;
        Vec3 position;
        Vec3 heading;
        float speed;
        bool blocked;
    };
    std::vector<NearCar> m_near; // the live cars near the vehicle, kept between calls
    // The planned line's next metres, on the ground, with the bounds of each run of kChunk points: a
    // look for the first point near a place skips the runs it is far from.
    struct AheadPoint {
        Vec2 ground;
        float along;     // metres along the line from the vehicle
        Vec2 next{0.0f}; // the line's next point, on the ground
        bool hasNext = false;
    };
    struct Chunk {
        Vec2 lo, hi;
    };
    static constexpr size_t kChunk = 8;
    std::vector<AheadPoint> m_ahead;
    std::vector<Chunk> m_chunks;
    void listAhead(const DrivingPath& path, size_t first, float progress);
    /// Metres along the line to its first point within `radius` of q; -1 when none is.
    float firstWithin(Vec2 q, float radius) const;
    /// Metres along the line (its next kSweepAhead) to the first point from which the vehicle's front,
    /// reaching on along the line's way, comes within kSweep of q; -1 when none does.
    float firstSweptNear(Vec2 q, float reach) const;
    /// The traffic cars whose objects are active: the town has hundreds, a score of them near the
    /// player active at a time, and the list changes only when something is (de)activated.
    const std::vector<Ref<SplineTrafficAI>>& activeCars() const;
    mutable std::vector<Ref<SplineTrafficAI>> m_active;
    mutable std::uint64_t m_activeAt = ~std::uint64_t(0);
    mutable const TrafficController* m_activeFrom = nullptr; // the controller the list was made from
    std::uint64_t m_linesLiveAt = ~std::uint64_t(0);
    const VehicleController* m_noseFor = nullptr;
    float m_nose = 6.0f;
};

} // namespace hh
