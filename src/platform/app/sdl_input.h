// Turns SDL's keyboard, mouse, touch and game-controller events into the engine's Input: keys by
// name, the mouse or first finger as the pointer, the first controller's stick and triggers as the
// driving axes.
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

private:
    void updatePad(Input& input);
    Vec2 toPixels(float x, float y) const;

    Vec2 m_pixelsPerUnit{1.0f};
    Vec2 m_pixelSize{1280.0f, 720.0f};
    std::optional<SDL_FingerID> m_finger;
    std::map<SDL_JoystickID, SDL_GameController*> m_pads;
    float m_steer = 0.0f, m_throttle = 0.0f, m_brake = 0.0f;
};

} // namespace hh
