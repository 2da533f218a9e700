// The bot driver: plays a level by itself through the same controls the player has. It starts the
// engine, plans a route along the roads through the checkpoints still to reach (or along a parking
// level's guide line) into the destination, and steers, accelerates and brakes along it.
#pragma once

#include "autoplay/pure_pursuit.h"
#include "autoplay/road_graph.h"
#include "autoplay/town_traffic_view.h"
#include "platform/core/component.h"
#include "scenes/content.h"

#include <memory>
#include <string>
#include <optional>

namespace hh {

class GameControllerScript;
class MissionBot;
class VehicleController;
class VehicleInputPanel;

class BotDriver : public Component {
public:
    std::shared_ptr<const GameContent> content;
    std::shared_ptr<const RoadGraph> roads;
    float cruiseSpeed = 13.0f; // m/s on open road
    float parkingSpeed = 3.5f; // m/s on a parking course
    float bendAcceleration = 1.8f; // m/s² sideways allowed in bends
    float brakeDeceleration = 1.6f;

    void start() override;
    void update() override;
    void fixedUpdate() override;

    /// m/s² the bot plans to brake at for traffic ahead and red lights.
    float trafficDeceleration = 2.5f;

    bool hasPlan() const { return m_pilot.hasPath(); }
    /// Waiting for traffic or a red light now.
    bool holdingForTraffic() const { return m_holding; }
    int replans() const { return m_replans; }
    /// What the bot is doing, for traces: progress along its plan and how far it is off it.
    std::string describeState() const;

private:
    GameControllerScript* controller() const;
    bool plan(VehicleController& vehicle);
    void releaseControls();
    std::optional<std::vector<PathPoint>> roadRoute(const Vec3& from, const Vec3& heading, const std::vector<Vec3>& stops,
                                                    float turnRadius) const;
    /// The tightest circle (metres) the vehicle's fixed axle drives at the speed the bot takes a turn
    /// at, with a little room for the wheels' turning in: the radius its right turns are planned on.
    float turnRadiusOf(const VehicleController& vehicle) const;

    VehicleInputPanel* controls();
    void trackGuide(const Vec3& position);
    void shiftManually(VehicleController& vehicle, VehicleInputPanel& panel, bool wantReverse, bool stopped, float dt);
    static constexpr float kManualShiftPause = 0.6f; // seconds between two presses of a shift button
    float m_sinceShift = 0.0f;

    PurePursuit m_pilot;
    TownTrafficView m_traffic;
    bool m_holding = false;
    // Found once: searching the scene every physics step would cost more than the driving.
    mutable Ref<GameControllerScript> m_controller;
    Ref<VehicleInputPanel> m_controls;
    Ref<MissionBot> m_missionBot; // the level's mission part, on the same object
    Ref<Transform> m_plannedFor;   // the checkpoint the plan was made for
    Vec3 m_lastPosition{0.0f};
    float m_stuckSeconds = 0.0f;
    float m_freeRoamSeconds = 0.0f;
    int m_replans = 0;
    bool m_pressedEngine = false;
    bool m_needPlan = true;
    bool m_backingOff = false;
    const std::vector<GuidePoint>* m_guide = nullptr; // the parking level's guide line
    int m_guideIndex = -1;                            // the last guide point reached
};

} // namespace hh
