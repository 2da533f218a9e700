// What the menu's three extra modes (zig-zag, police chase, parking showcase) share: a run that is
// played, paused, ended once (cleared or failed) and left by restarting it or going back to the
// menu; the player's chosen vehicle under the chase camera; and the heads-up display with the
// pedals, steering buttons, pause dialogue and result panel.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <functional>
#include <string>

namespace hh {

class Scene;
class SceneObject;
class Text;
class VehicleController;
class VehicleInputPanel;
struct GameContent;

/// The build indexes the menu starts the extra modes by.
inline constexpr int kZigZagIndex = 6;
inline constexpr int kPoliceChaseIndex = 7;
inline constexpr int kParkingShowcaseIndex = 8;

enum class ExtraModeState { Playing, Paused, Cleared, Failed };

class ExtraModeController : public Component {
public:
    /// "ZigZag", "PoliceChase" or "ParkingShowcase".
    std::string modeName;
    Ref<SceneObject> pauseDialogue, resultPanel;
    Ref<Text> statusText, resultTitle, resultText;
    Ref<VehicleController> player;
    /// Spawns the player's vehicle when the run starts (none in a mode that is only watched).
    std::function<VehicleController*()> spawnPlayer;

    ExtraModeState state() const { return m_state; }
    bool over() const { return m_state == ExtraModeState::Cleared || m_state == ExtraModeState::Failed; }
    /// Game seconds played in this run (not counting pauses).
    double playedSeconds() const { return m_played; }

    // Bound to the buttons.
    void Pause();
    void Resume();
    void Restart();
    void BackToMenu();

    void start() override;
    void update() override;

protected:
    /// When the run starts, after the player's vehicle is in place.
    virtual void begin() {}
    /// Ends the run once; later calls do nothing.
    void finish(bool cleared, const std::string& title, const std::string& text);
    void setStatus(const std::string& text);
    /// Each frame of play, after the played time has moved on.
    virtual void play() {}

private:
    void leave(int buildIndex);
    ExtraModeState m_state = ExtraModeState::Playing;
    double m_played = 0.0;
    bool m_leaving = false;
};

struct VehicleEntry;
/// The stored "SelectedVehicle"'s entry, vehicle 0's when it names none (the list must not be empty).
const VehicleEntry& chosenVehicle(const GameContent& content);

/// Spawns the chosen vehicle (the stored "SelectedVehicle", vehicle 0 when it names none) at a pose as
/// the player's, with its engine running, and puts the chase camera behind it.
VehicleController* spawnModeVehicle(Scene& scene, const GameContent& content, const Vec3& position, float yaw, bool parkingLook);

/// The sun, the main camera with its chase camera, and the world's ground and roads.
void buildModeWorld(Scene& scene, const GameContent& content);

struct ModeHud {
    SceneObject* canvas = nullptr;
    VehicleInputPanel* controls = nullptr;
};

/// The heads-up display: status line, pause button (P / Escape), pedals and steering buttons (unless
/// `driving` is false), the pause dialogue and the result panel, wired to `mode`.
ModeHud buildModeHud(Scene& scene, ExtraModeController& mode, bool driving);

} // namespace hh
