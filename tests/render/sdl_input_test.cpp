// What the player's keys, mouse, fingers and game pad do to the game's input in a window.
#include "platform/app/sdl_input.h"

#include <gtest/gtest.h>

namespace hh {
namespace {

// Different scancodes may share a name: the keypad's Enter and the main one both give Return, and
// the phone's back key gives Escape like the Escape key. Caps Lock stands for keys without a name,
// which give an empty string.
TEST(SdlInput, KeysGetTheNamesTheGameAsksFor) {
    const std::pair<SDL_Scancode, const char*> cases[] = {
        {SDL_SCANCODE_A, "A"},          {SDL_SCANCODE_W, "W"},           {SDL_SCANCODE_Z, "Z"},
        {SDL_SCANCODE_0, "0"},          {SDL_SCANCODE_1, "1"},           {SDL_SCANCODE_9, "9"},
        {SDL_SCANCODE_F1, "F1"},        {SDL_SCANCODE_F12, "F12"},       {SDL_SCANCODE_SPACE, "Space"},
        {SDL_SCANCODE_ESCAPE, "Escape"}, {SDL_SCANCODE_AC_BACK, "Escape"}, {SDL_SCANCODE_RETURN, "Return"},
        {SDL_SCANCODE_KP_ENTER, "Return"}, {SDL_SCANCODE_TAB, "Tab"},     {SDL_SCANCODE_UP, "Up"},
        {SDL_SCANCODE_DOWN, "Down"},    {SDL_SCANCODE_LEFT, "Left"},     {SDL_SCANCODE_RIGHT, "Right"},
        {SDL_SCANCODE_LSHIFT, "LeftShift"}, {SDL_SCANCODE_RCTRL, "RightControl"}, {SDL_SCANCODE_CAPSLOCK, ""},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(keyName(code), name) << SDL_GetScancodeName(code);
}

SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    // The braces zero the whole event, so fields the tests do not set hold no stray values.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST(SdlInput, AKeyIsPressedOnceAndHeldUntilReleased) {
    SdlInput sdl;
    Input input;
    sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), input);
    EXPECT_TRUE(input.keyPressed("Space"));
    EXPECT_TRUE(input.keyHeld("Space"));
    // A press lasts one frame, so it is cleared here before the repeat arrives. Otherwise the next
    // check could not tell a repeat that presses again from the first press still standing.
    input.endFrame();
    sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, true), input); // the keyboard's own repeat
    EXPECT_FALSE(input.keyPressed("Space"));
    EXPECT_TRUE(input.keyHeld("Space"));
    sdl.handle(key(SDL_KEYUP, SDL_SCANCODE_SPACE), input);
    EXPECT_FALSE(input.keyHeld("Space"));
    sdl.handle(key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK), input);
    EXPECT_TRUE(input.backPressed()) << "the phone's back key";
}

TEST(SdlInput, TheMouseMovesThePointerAndEveryFingerIsTrackedInPixels) {
    SdlInput sdl;
    Input input;
    sdl.setWindowSize(640, 360, 1280, 720); // a high-density screen: two pixels per window unit

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // Mouse events come in window units. With 1280 / 640 = 2 pixels per unit, (100, 50) becomes
    // pixel (200, 100).
    e.motion.x = 100;
    e.motion.y = 50;
    sdl.handle(e, input);
    EXPECT_EQ(input.pointerPosition, Vec2(200, 100));
    // SDL_Event is a union, so the motion values have to be cleared before the button fields are
    // written over the same bytes.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    sdl.handle(e, input);
    EXPECT_FALSE(input.pointerDown) << "only the left button presses";
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;
    sdl.handle(e, input);
    EXPECT_TRUE(input.pointerDown);
    EXPECT_EQ(input.pointerPosition, Vec2(20, 40));
    e.type = SDL_MOUSEBUTTONUP;
    sdl.handle(e, input);
    EXPECT_FALSE(input.pointerDown);

    // SDL gives touch positions as fractions of the window, not as window units. They are
    // multiplied by the pixel size: 0.5 * 1280 = 640 and 0.25 * 720 = 180.
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event f{};
        f.type = type;
        f.tfinger.fingerId = id;
        f.tfinger.x = x;
        f.tfinger.y = y;
        return f;
    };
    sdl.handle(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), input);
    sdl.handle(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), input);
    EXPECT_FALSE(input.pointerDown) << "fingers are not the mouse";
    EXPECT_TRUE(input.anyPointerDown());
    ASSERT_EQ(input.touches().size(), 2u) << "every finger on its own";
    EXPECT_EQ(input.touches().at(7), Vec2(640, 180));
    EXPECT_EQ(input.touches().at(8), Vec2(1152, 648));
    sdl.handle(finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f), input);
    EXPECT_EQ(input.touches().at(8), Vec2(1024, 576));
    EXPECT_EQ(input.touches().at(7), Vec2(640, 180)) << "one finger moving leaves the other where it is";
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = SDL_TOUCH_MOUSEID; // SDL's copy of the touch as a mouse
    // Taken for a real mouse, this event would move the pointer to (2, 2).
    e.motion.x = 1;
    e.motion.y = 1;
    sdl.handle(e, input);
    EXPECT_EQ(input.pointerPosition, Vec2(20, 40)) << "SDL's mouse copy of a touch is no second pointer";
    // The finger lifts at another place than it was last seen, so the touch must be found by its
    // id and not by its position.
    sdl.handle(finger(SDL_FINGERUP, 7, 0.25f, 0.5f), input);
    ASSERT_EQ(input.touches().size(), 1u);
    EXPECT_EQ(input.touches().count(8), 1u) << "lifting one finger keeps the other down";
    sdl.handle(finger(SDL_FINGERUP, 8, 0.25f, 0.5f), input);
    EXPECT_FALSE(input.anyPointerDown());
}

TEST(SdlInput, TheStickSteersAndTheTriggersDriveAndBrake) {
    SdlInput sdl;
    Input input;
    auto axis = [&](SDL_GameControllerAxis a, Sint16 v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = static_cast<Uint8>(a);
        e.caxis.value = v;
        sdl.handle(e, input);
    };
    // The negative end of a 16-bit axis is one step longer than the positive end. Dividing by
    // 32767 alone would give a little less than -1, so this also checks that the result stays in
    // range.
    axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EXPECT_FLOAT_EQ(input.padSteer, -1.0f);
    // This is about 6 % of the stick's travel, which must fall in the dead zone and read as zero.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 2000);
    EXPECT_FLOAT_EQ(input.padSteer, 0.0f) << "a stick at rest is straight ahead";
    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_FLOAT_EQ(input.padSteer, 1.0f);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384);
    EXPECT_NEAR(input.padThrottle, 0.5f, 0.01f);
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    EXPECT_FLOAT_EQ(input.padBrake, 1.0f);
    // The brake's event must leave the throttle's earlier value alone.
    EXPECT_NEAR(input.padThrottle, 0.5f, 0.01f) << "both pedals at once, as the game decides";
}

}  // namespace
}  // namespace hh
