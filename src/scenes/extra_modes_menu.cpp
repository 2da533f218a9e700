/*
 * Adds a column of three buttons to the play screen, one for each extra mode. A press calls the
 * menu's buttonClick and then that mode's load method.
 */
#include "scenes/extra_modes_menu.h"

#include "menu/main_menu_script.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "scenes/ui_kit.h"

namespace hh {

void buildExtraModeButtons(Scene& s, SceneObject& playScreen, MainMenuScript& menu) {
    Ref<MainMenuScript> m(menu);
    const struct {
        const char* name;
        const char* label;
        void (MainMenuScript::*load)();
    } modes[] = {{"ZigZagButton", "Zig-Zag", &MainMenuScript::LoadZigZagMode},
                 {"PoliceChaseButton", "Police Chase", &MainMenuScript::LoadPoliceChaseMode},
                 {"ShowcaseButton", "Parking Showcase", &MainMenuScript::LoadUnlockParkingMode}};
    // Buttons are 105 high and 125 apart, so they start at -360, -485 and -610 with gaps of 20.
    float y = -360.0f;
    for (const auto& mode : modes) {
        // Copied because `modes` is gone when the button is pressed.
        const auto fn = mode.load;
        uiButton(s, playScreen, mode.name, mode.label, {ui::kTopLeft, ui::kTopLeft, {86, y}, {460, 105}}, [m, fn] {
            if (MainMenuScript* script = m.get()) {
                script->buttonClick();
                (script->*fn)();
            }
        }, "", ui::kRoundButton);
        y -= 125.0f;
    }
}

} // namespace hh
