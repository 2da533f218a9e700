/*
 * Translates SDL events into the engine's Input, one event per call to handle(). Keys and pad
 * buttons become names, pointer and finger positions become drawable pixels, and sticks, triggers
 * and accelerometers become clamped numbers. The axis values are held once for all pads, so the
 * latest motion of any pad wins, and updatePad() and updateStickKeys() copy them into Input.
 * setWindowSize() has to follow each change of window size, or positions are scaled by the old
 * one. Pads and the sensor are owned here and have to be closed before their SDL subsystems stop.
 */
#include "platform/app/sdl_input.h"

#include <cctype>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace hh {

namespace {

/// Stick travel inside which the wheel reads as straight: worn sticks rarely rest at zero.
constexpr float kStickDeadZone = 0.15f;

// The travel left outside the dead zone is stretched back to 0..1, so steering starts gently
// instead of jumping to 0.15. A raw value of about 0.575 gives (0.575 - 0.15) / 0.85 = 0.5. The
// clamp is needed because -32768 / 32767 lies just below -1.
float stickAxis(Sint16 value) {
    const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    if (std::abs(v) < kStickDeadZone) return 0.0f;
    return std::copysign((std::abs(v) - kStickDeadZone) / (1.0f - kStickDeadZone), v);
}

/// Stick travel that counts as a push in the menus.
constexpr float kStickNavigate = 0.6f;
/// Sideways acceleration (m/s²) that reads as a full turn of the wheel when the phone is tilted.
constexpr float kFullTiltAccel = 5.0f;

float triggerAxis(Sint16 value) { return std::clamp(static_cast<float>(value) / 32767.0f, 0.0f, 1.0f); }

} // namespace

// Scancodes name a key's position, not the letter printed on it, so bindings stay in the same
// place on every keyboard layout. The ranges rely on SDL numbering A to Z, 1 to 9 and F1 to F12
// without gaps.
std::string keyName(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return std::string(1, static_cast<char>('A' + (sc - SDL_SCANCODE_A)));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return std::string(1, static_cast<char>('1' + (sc - SDL_SCANCODE_1)));
    // SDL places 0 after 9, so it falls outside the range above.
    if (sc == SDL_SCANCODE_0) return "0";
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return fmt::format("F{}", 1 + (sc - SDL_SCANCODE_F1));
    switch (sc) {
    case SDL_SCANCODE_SPACE: return "Space";
    case SDL_SCANCODE_ESCAPE: return "Escape";
    case SDL_SCANCODE_AC_BACK: return "Escape";
    case SDL_SCANCODE_RETURN: return "Return";
    case SDL_SCANCODE_KP_ENTER: return "Return";
    case SDL_SCANCODE_TAB: return "Tab";
    case SDL_SCANCODE_BACKSPACE: return "Backspace";
    case SDL_SCANCODE_DELETE: return "Delete";
    case SDL_SCANCODE_UP: return "Up";
    case SDL_SCANCODE_DOWN: return "Down";
    case SDL_SCANCODE_LEFT: return "Left";
    case SDL_SCANCODE_RIGHT: return "Right";
    case SDL_SCANCODE_LSHIFT: return "LeftShift";
    case SDL_SCANCODE_RSHIFT: return "RightShift";
    case SDL_SCANCODE_LCTRL: return "LeftControl";
    case SDL_SCANCODE_RCTRL: return "RightControl";
    case SDL_SCANCODE_LALT: return "LeftAlt";
    case SDL_SCANCODE_RALT: return "RightAlt";
    case SDL_SCANCODE_HOME: return "Home";
    case SDL_SCANCODE_END: return "End";
    case SDL_SCANCODE_PAGEUP: return "PageUp";
    case SDL_SCANCODE_PAGEDOWN: return "PageDown";
    default: return "";
    }
}

// Only the first letter of SDL's own name is raised: "a" becomes "PadA" and "dpleft" becomes
// "PadDpleft". Bindings have to use exactly this spelling. A button SDL has no name for gives an
// empty string.
std::string padButtonName(SDL_GameControllerButton button) {
    const char* b = SDL_GameControllerGetStringForButton(button);
    if (!b || !*b) return {};
    std::string name = "Pad";
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(b[0])));
    name += b + 1;
    return name;
}

bool isKnownKeyName(const std::string& name) {
    // Keys without a name yield "" from keyName(), so an empty name would otherwise match one of
    // them.
    if (name.empty()) return false;
    // Trying every scancode and button through the naming functions keeps this check in step with
    // them. The stick directions at the end are written by hand and have to match
    // updateStickKeys().
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (keyName(static_cast<SDL_Scancode>(sc)) == name) return true;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (padButtonName(static_cast<SDL_GameControllerButton>(b)) == name) return true;
    return name == "PadStickUp" || name == "PadStickDown" || name == "PadStickLeft" || name == "PadStickRight";
}

SdlInput::~SdlInput() { closePads(); }

// Leaves nothing open and resets the counters, so a second call, such as the destructor's after an
// explicit one, finds nothing to close.
void SdlInput::closePads() {
    for (auto& [id, pad] : m_pads) SDL_GameControllerClose(pad);
    m_pads.clear();
    m_padSensors = 0;
    if (m_accelerometer) SDL_SensorClose(m_accelerometer);
    m_accelerometer = nullptr;
}

void SdlInput::openSensors(Input& input) {
    if (m_accelerometer) return;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        // An accelerometer that fails to open is passed over and the next one is tried; the first
        // that opens is kept.
        m_accelerometer = SDL_SensorOpen(i);
        if (m_accelerometer) break;
    }
    input.tiltAvailable = m_accelerometer != nullptr || m_padSensors > 0;
}

// Only the X component is used. 2.5 m/s² gives 0.5, and since gravity is about 9.8 m/s², full tilt
// is reached at roughly 30 degrees.
void SdlInput::tiltFrom(const float* accel, Input& input) {
    // Held sideways, tilting the phone (or pad) to the right puts gravity along its X axis.
    input.tilt = std::clamp(accel[0] / kFullTiltAccel, -1.0f, 1.0f);
}

// The thresholds apply after the dead zone is removed, so 0.6 here is about 0.15 + 0.6 * 0.85 =
// 0.66 of the stick's real travel. SDL counts Y downwards, which makes up negative. All four keys
// are set each time, so a stick that springs back also releases its direction.
void SdlInput::updateStickKeys(Input& input) {
    input.setKey("PadStickLeft", m_steer < -kStickNavigate);
    input.setKey("PadStickRight", m_steer > kStickNavigate);
    input.setKey("PadStickUp", m_stickY < -kStickNavigate);
    input.setKey("PadStickDown", m_stickY > kStickNavigate);
}

// Mouse positions arrive in window units and are multiplied by the ratio: a window 1280 wide with
// 2560 pixels gives 2. Touches arrive as fractions of the window and are multiplied by the whole
// pixel size instead. A zero window size falls back to a ratio of 1 to avoid dividing by zero.
void SdlInput::setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    m_pixelsPerUnit = {windowWidth > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(windowWidth) : 1.0f,
                       windowHeight > 0 ? static_cast<float>(pixelHeight) / static_cast<float>(windowHeight) : 1.0f};
    m_pixelSize = {static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)};
}

Vec2 SdlInput::toPixels(float x, float y) const { return {x * m_pixelsPerUnit.x, y * m_pixelsPerUnit.y}; }

void SdlInput::handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The system's auto-repeat sends more key-down events while a key is held; only the real
        // press and release pass.
        if (e.key.repeat) break;
        const std::string name = keyName(e.key.keysym.scancode);
        if (!name.empty()) input.setKey(name, e.type == SDL_KEYDOWN);
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break; // the finger events below carry touches
        input.pointerPosition = toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        input.pointerPosition = toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        input.pointerDown = e.type == SDL_MOUSEBUTTONDOWN;
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
        // Every finger holds its own control: GAS and a steering button together.
        input.setTouch(static_cast<long long>(e.tfinger.fingerId), {e.tfinger.x * m_pixelSize.x, e.tfinger.y * m_pixelSize.y});
        break;
    case SDL_FINGERUP:
        input.liftTouch(static_cast<long long>(e.tfinger.fingerId));
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For an added pad, `which` is a device index, while the removal event carries the
        // instance id. The map is therefore keyed by the instance id, which stays the same while
        // the pad is connected.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (m_pads.count(id)) {
                // SDL counts opens of the same controller, so this close only gives back the extra
                // one and the stored handle stays valid.
                SDL_GameControllerClose(pad); // SDL reports pads present at start twice
            } else {
                m_pads[id] = pad;
                // A pad counts only when its accelerometer was really switched on, which is the
                // same condition the removal below tests before it subtracts.
                if (SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL) &&
                    SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE) == 0)
                    ++m_padSensors;
            }
        }
        input.tiltAvailable = m_accelerometer != nullptr || m_padSensors > 0;
        updatePad(input);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = m_pads.find(e.cdevice.which); it != m_pads.end()) {
            // The sensor has to be queried before the pad is closed, as the handle is unusable
            // afterwards.
            if (SDL_GameControllerIsSensorEnabled(it->second, SDL_SENSOR_ACCEL)) m_padSensors = std::max(0, m_padSensors - 1);
            SDL_GameControllerClose(it->second);
            m_pads.erase(it);
        }
        input.tiltAvailable = m_accelerometer != nullptr || m_padSensors > 0;
        m_steer = m_throttle = m_brake = m_stickY = 0.0f; // a pulled cable must not leave the throttle open
        updatePad(input);
        updateStickKeys(input);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        // Pad buttons read as keys ("PadA", "PadStart", "PadDpLeft"), so bindings can name them.
        if (const std::string name = padButtonName(static_cast<SDL_GameControllerButton>(e.cbutton.button)); !name.empty())
            input.setKey(name, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION:
        // Each event carries one axis, so the others keep their last value. Axes not listed here,
        // such as the right stick's, change nothing.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) m_steer = stickAxis(e.caxis.value);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) m_stickY = stickAxis(e.caxis.value);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) m_throttle = triggerAxis(e.caxis.value);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) m_brake = triggerAxis(e.caxis.value);
        updatePad(input);
        updateStickKeys(input);
        break;
    case SDL_CONTROLLERSENSORUPDATE:
        // The device's own accelerometer takes precedence; otherwise both would write the same
        // tilt in turn.
        if (e.csensor.sensor == SDL_SENSOR_ACCEL && !m_accelerometer) tiltFrom(e.csensor.data, input);
        break;
    case SDL_SENSORUPDATE:
        // Updates from other sensors are told apart by instance id.
        if (m_accelerometer && e.sensor.which == SDL_SensorGetInstanceID(m_accelerometer)) tiltFrom(e.sensor.data, input);
        break;
    default: break;
    }
}

// Connection is read from the pad map, so handlers have to add or erase the pad before calling
// this.
void SdlInput::updatePad(Input& input) {
    input.padConnected = !m_pads.empty();
    input.padSteer = m_steer;
    input.padThrottle = m_throttle;
    input.padBrake = m_brake;
}

} // namespace hh
