// What the player pressed this frame: keys by name, the back key, pointer state and driving axes.
// The windowed host fills it from SDL; headless runs and tests set it directly.
#pragma once

#include "platform/core/math.h"

#include <set>
#include <string>

namespace hh {

class Input {
public:
    // Keys by name ("W", "Space", "Escape", "F1" ...), held and pressed this frame.
    bool keyHeld(const std::string& key) const { return m_held.count(key) > 0; }
    bool keyPressed(const std::string& key) const { return m_pressed.count(key) > 0; }
    /// The back key of a phone; Escape on a desktop.
    bool backPressed() const { return keyPressed("Escape"); }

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

    // Pointer (mouse or first touch) in screen pixels, origin top left.
    Vec2 pointerPosition{0.0f};
    bool pointerDown = false;

private:
    std::set<std::string> m_held;
    std::set<std::string> m_pressed;
};

} // namespace hh
