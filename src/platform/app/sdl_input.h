// Turns SDL's keyboard, mouse, touch, game-controller and sensor events into the engine's Input: keys
// by name, the mouse as the pointer, every finger on its own, pad buttons as "Pad..." keys, the first
// controller's stick and triggers as the driving axes, and an accelerometer (the device's or a pad's)
// as the tilt.
#pragma once

#include "platform/core/input.h"

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

namespace hh {

/// The game's name of a key ("A", "7", "Space", "Return", "LeftShift", "F5"), or "" for keys the
/// game has no use for. The phone's back key reads as "Escape".
std::string keyName(SDL_Scancode scancode);
/// "PadA", "PadStart", "PadDpleft" ...: the game's name of a pad button.
std::string padButtonName(SDL_GameControllerButton button);
/// A name the game can receive: a key name, a pad button name, or one of the left stick's
/// directions ("PadStickUp" ...). Scripts check their key steps with it.
bool isKnownKeyName(const std::string& name);

class SdlInput {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Window size in SDL's coordinates and in drawable pixels, so that pointer positions come out
    /// in pixels (the game's screen units) and touches, which SDL gives as fractions, too.
    void setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

    void handle(const SDL_Event& event, Input& input);
    void closePads();
    /// Looks for a device accelerometer once SDL's sensor subsystem is up.
    void openSensors(Input& input);

private:
    void updatePad(Input& input);
    void updateStickKeys(Input& input);
    void tiltFrom(const float* accel, Input& input);
    Vec2 toPixels(float x, float y) const;

    Vec2 m_pixelsPerUnit{1.0f};
    Vec2 m_pixelSize{1280.0f, 720.0f};
    std::map<SDL_JoystickID, SDL_GameController*> m_pads;
    SDL_Sensor* m_accelerometer = nullptr;
    int m_padSensors = 0;
    float m_steer = 0.0f, m_throttle = 0.0f, m_brake = 0.0f, m_stickY = 0.0f;
};

} // namespace hh
