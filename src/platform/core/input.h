// What the player pressed this frame: keys by name, the back key, the mouse, every finger and driving axes.
// The windowed host fills it from SDL; headless runs and tests set it directly.
#pragma once

#include "platform/core/math.h"

#include <map>
#include <set>
#include <string>

namespace hh {

class Input {
public:
    // Keys by name ("W", "Space", "Escape", "F1" ...), held and pressed this frame.
    bool keyHeld(const std::string& key) const { return !m_captured && m_held.count(key) > 0; }
    bool keyPressed(const std::string& key) const { return !m_captured && m_pressed.count(key) > 0; }
    /// While a controls screen waits for the key to bind, the keys reach nothing else (Escape must not
    /// also close the screen); pressedKeys still lists them.
    void setCaptured(bool on) { m_captured = on; }
    bool captured() const { return m_captured; }
    /// The back key of a phone; Escape on a desktop.
    bool backPressed() const { return keyPressed("Escape") || keyPressed("PadB"); }
    /// Some key or pad button is held or went down this frame (a cheap test before reading any by name).
    bool anyKeyActive() const { return !m_captured && (!m_held.empty() || !m_pressed.empty()); }
    /// The keys that went down this frame (a controls screen waiting for the key to bind).
    const std::set<std::string>& pressedKeys() const { return m_pressed; }

    void setKey(const std::string& key, bool down) {
        if (down) {
            if (m_held.insert(key).second) m_pressed.insert(key);
        } else {
            m_held.erase(key);
        }
    }
    void pressOnce(const std::string& key) { m_pressed.insert(key); }
    /// Takes this frame's presses away from everything that reads input later in the frame (an overlay
    /// that has the keys); held keys stay held.
    void clearPresses() { m_pressed.clear(); }
    /// Called by the engine at the end of every frame.
    void endFrame() { m_pressed.clear(); }

    // Driving axes from a gamepad (-1 to 1 steering, 0 to 1 pedals); the keyboard is read by key.
    float padSteer = 0.0f;
    float padThrottle = 0.0f;
    float padBrake = 0.0f;
    bool padConnected = false;

    /// The phone's tilt or a pad's motion sensor, -1 (left) to 1 (right); only meaningful while
    /// tiltAvailable says a sensor reports it.
    float tilt = 0.0f;
    bool tiltAvailable = false;

    // The mouse in screen pixels, origin top left.
    Vec2 pointerPosition{0.0f};
    bool pointerDown = false;

    /// Fingers on the screen, each on its own, by the id the touch screen gives them.
    void setTouch(long long id, Vec2 position) { m_touches[id] = position; }
    void liftTouch(long long id) { m_touches.erase(id); }
    const std::map<long long, Vec2>& touches() const { return m_touches; }
    /// The mouse button or any finger is down.
    bool anyPointerDown() const { return pointerDown || !m_touches.empty(); }

private:
    std::set<std::string> m_held;
    std::set<std::string> m_pressed;
    std::map<long long, Vec2> m_touches;
    bool m_captured = false;
};

} // namespace hh
