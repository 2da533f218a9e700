/*
 * Runs the timed slalom and lays out its course. buildZigZagScene fills the mode's gate list and
 * places the poles from the same numbers, so the gap the player sees is the gap that is tested.
 * play() compares the vehicle's position with the one kept from the call before to find a
 * crossing, and ends the run at a missed gate, the last gate or the time limit. m_next is both the
 * count of gates passed and the index of the one awaited.
 */
#include "scenes/zigzag_scene.h"

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progress/prefs_manager.h"
#include "scenes/content.h"
#include "scenes/scene_kit.h"
#include "utilities/fix_at_one_position.h"
#include "utilities/look_at.h"

#include <fmt/format.h>

namespace hh {

namespace {
constexpr const char* kBestKey = "ZigZagBestTime";
constexpr int kGates = 10;
constexpr float kGateSpacing = 22.0f;
// Has to stay above a gate's half width, or the course could be driven straight: 5 m off with a
// half width of 4.5 m, the centre line misses by half a metre.
constexpr float kSwing = 5.0f; // metres each gate stands off the course's centre line
} // namespace

std::optional<float> ZigZagMode::bestTime() {
    const float best = PrefsManager::store().getFloat(kBestKey, 0.0f);
    // Zero, the default for an absent key, means no record; the negated test also turns away NaN.
    if (!(best > 0.0f) || !std::isfinite(best)) return std::nullopt;
    return best;
}

void ZigZagMode::begin() { showProgress(); }

void ZigZagMode::showProgress() {
    const std::optional<float> best = bestTime();
    setStatus(fmt::format("Gate {} / {}   {:.1f} s{}", std::min(m_next + 1, static_cast<int>(gates.size())), gates.size(),
                          playedSeconds(), best ? fmt::format("   Best {:.1f} s", *best) : std::string()));
    if (Transform* marker = nextGateMarker.get()) {
        if (m_next < static_cast<int>(gates.size()))
            marker->setPosition(gates[static_cast<size_t>(m_next)].center + Vec3(0.0f, 5.0f, 0.0f));
    }
}

void ZigZagMode::play() {
    const VehicleController* v = player.get();
    if (!v) return;
    const Vec3 p = v->transform().position();
    // The first call has no earlier position, so it starts from the present one and can see no
    // crossing.
    if (!m_haveLast) {
        m_last = p;
        m_haveLast = true;
    }
    // A gate is passed when the vehicle's centre crosses its line between the two poles; crossing the
    // line anywhere else misses it.
    if (m_next < static_cast<int>(gates.size())) {
        const Gate& g = gates[static_cast<size_t>(m_next)];
        if (m_last.z < g.center.z && p.z >= g.center.z) {
            // A step can land well past the line, so x is interpolated at the line itself. From x
            // -4, z 29 to x -2, z 31 with the gate at z 30, t is 0.5 and x is -3: 2 m from a
            // centre at -5, so within 4.5.
            const float t = (g.center.z - m_last.z) / std::max(p.z - m_last.z, 1e-6f);
            const float x = m_last.x + (p.x - m_last.x) * t;
            if (std::fabs(x - g.center.x) <= g.halfWidth) {
                ++m_next;
            } else {
                m_last = p;
                finish(false, "GATE MISSED", fmt::format("Gate {} was missed.\nDrive between the two poles.", m_next + 1));
                return;
            }
        }
    }
    m_last = p;
    const float seconds = static_cast<float>(playedSeconds());
    // Tested before the time limit, so a last gate crossed as time runs out still clears the run.
    if (m_next >= static_cast<int>(gates.size())) {
        // Read before the store is overwritten; it is dereferenced below only when record is
        // false, which needs a stored time.
        const std::optional<float> best = bestTime();
        const bool record = !best || seconds < *best;
        if (record) PrefsManager::store().setFloat(kBestKey, seconds);
        finish(true, "CLEARED", fmt::format("Time {:.1f} s\n{}", seconds,
                                            record ? std::string("A new best time!") : fmt::format("Best {:.1f} s", *best)));
        return;
    }
    if (seconds > timeLimit) {
        finish(false, "TIME'S UP", fmt::format("{} of {} gates in {:.0f} s.", m_next, gates.size(), timeLimit));
        return;
    }
    showProgress();
}

void buildZigZagScene(Scene& s, const GameContent& content) {
    Engine& e = s.engine();
    buildModeWorld(s, content);
    const WorldLayout& w = content.world;
    const float midX = (w.parkingLotMin.x + w.parkingLotMax.x) * 0.5f;
    const float ground = content.levels.empty() ? 0.0f : content.levels.front().start.position.y;
    const Vec3 startAt{midX, ground, w.parkingLotMin.y + 20.0f};

    SceneObject& modeObj = s.createObject("ZigZagMode");
    auto& mode = modeObj.addComponent<ZigZagMode>();
    mode.modeName = "ZigZag";
    Material& red = material(e, "GatePoleRed", {0.85f, 0.15f, 0.1f}, {0.3f, 0.04f, 0.02f});
    Material& white = material(e, "GatePoleWhite", {0.95f, 0.95f, 0.95f});
    Material& glow = material(e, "NextGate", {1.0f, 0.8f, 0.1f}, {0.8f, 0.6f, 0.05f});
    SceneObject& course = s.createObject("Course");
    for (int i = 0; i < kGates; ++i) {
        ZigZagMode::Gate g;
        // Even gates go to -x, odd ones to +x: from the start, gate 0 is at x -5, z 30, gate 1 at
        // x 5, z 52, and gate 9 at z 228.
        g.center = startAt + Vec3((i % 2 == 0 ? -kSwing : kSwing), 0.0f, 30.0f + kGateSpacing * static_cast<float>(i));
        mode.gates.push_back(g);
        SceneObject& gate = marker(s, "Gate_" + std::to_string(i), &course, g.center);
        for (const float side : {-1.0f, 1.0f}) {
            ShapeSpec pole;
            pole.size = {0.35f, 3.0f, 0.35f};
            pole.position = {side * g.halfWidth, 1.5f, 0.0f};
            shapeObject(s, side < 0 ? "PoleL" : "PoleR", &gate, pole, i % 2 == 0 ? red : white);
        }
        ShapeSpec bar;
        bar.size = {g.halfWidth * 2.0f, 0.25f, 0.25f};
        bar.position = {0.0f, 3.0f, 0.0f};
        shapeObject(s, "Bar", &gate, bar, i % 2 == 0 ? red : white);
    }
    // The marker over the next gate turns to face the camera, like a billboard.
    ShapeSpec arrow;
    arrow.shape = MeshShape::Arrow;
    arrow.size = {1.4f, 0.4f, 2.2f};
    arrow.castShadows = false;
    SceneObject& next = s.createObject("NextGateMarker");
    // The tilt is on the child shape, so turning the parent towards the camera leaves it alone.
    shapeObject(s, "Shape", &next, arrow, glow).transform().setLocalRotation(eulerToQuat({90.0f, 0.0f, 0.0f}));
    next.addComponent<LookAtCameraBehaviour>().cameraLookAt = e.findObject("MainCamera");
    mode.nextGateMarker = &next.transform();

    // The start banner: its board is pinned to the frame it hangs on.
    SceneObject& banner = marker(s, "StartBanner", &course, startAt + Vec3(0.0f, 0.0f, 12.0f));
    ShapeSpec board;
    board.size = {12.0f, 1.2f, 0.2f};
    board.position = {0.0f, 4.5f, 0.0f};
    shapeObject(s, "Board", &banner, board, glow).addComponent<FixAtOnePosition>();
    for (const float side : {-6.0f, 6.0f}) {
        ShapeSpec post;
        post.size = {0.3f, 5.0f, 0.3f};
        post.position = {side, 2.5f, 0.0f};
        shapeObject(s, "Post", &banner, post, white);
    }

    buildModeHud(s, mode, true);
    // The scene and content are held by reference and must outlive this callback; startAt is a
    // local, so it is copied.
    mode.spawnPlayer = [&s, &content, startAt] { return spawnModeVehicle(s, content, startAt, 0.0f, false); };
}

} // namespace hh
