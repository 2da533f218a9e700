/*
 * Shows a stored setting on its control, advances it on a click, and draws the frame-time readout.
 * The preference store links the button's two methods: HandleClick writes the setting and onEnable
 * reads it back into the toggle, label or picture. For the readout, update() smooths the frame
 * time, and the drawer registered in onEnable turns it into text whenever it runs.
 */
#include "progress/settings_button_ppf.h"

#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/render/display.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "progress/prefs_manager.h"

#include <fmt/format.h>
#include <imgui.h>

namespace hh {

void SettingsButtonPPF::onEnable() {
    const int stored = PrefsManager::store().getInt(prefsEntry);
    switch (currentButtonType) {
    case buttonType::Toggle:
        if (Toggle* t = theToggle.get()) t->setIsOnWithoutNotify(PrefsManager::GetBool(prefsEntry));
        break;
    case buttonType::Text:
        // A stored value with no entry in the list leaves the label as it was; the picture below
        // follows the same rule.
        if (Text* t = theText.get(); t && stored >= 0 && stored < static_cast<int>(theStrings.size()))
            t->text = theStrings[static_cast<size_t>(stored)];
        break;
    case buttonType::Image:
        if (Image* i = theImage.get(); i && stored >= 0 && stored < static_cast<int>(theSprites.size()))
            i->sprite = theSprites[static_cast<size_t>(stored)];
        break;
    }
}

void SettingsButtonPPF::HandleClick() {
    const int v = PrefsManager::store().getInt(prefsEntry);
    // Steps 0, 1, 2 and back to 0; a value above 2 also goes to 0.
    counter = v < 2 ? v + 1 : 0;
    if (currentButtonType == buttonType::Toggle) {
        PrefsManager::SetBool(prefsEntry, !PrefsManager::GetBool(prefsEntry));
    } else {
        PrefsManager::store().setInt(prefsEntry, counter);
    }
}

void FPSDisplay::onEnable() {
    Display* display = engine().findSystem<Display>();
    if (!display) return;
    // The drawer outlives this call, so it holds a Ref and draws nothing once the component is
    // gone.
    Ref<FPSDisplay> self(this);
    display->addDrawer(*this, [self] {
        FPSDisplay* me = self.get();
        Device* device = me ? me->engine().findSystem<Device>() : nullptr;
        if (!me || !device) return;
        // At (10, 10), as wide as the screen, the text 3 % of the screen's height, dark blue.
        const float fontSize = static_cast<float>(device->screenHeight() * 3 / 100);
        // The size is whole-number arithmetic: 1080 * 3 / 100 gives 32. The smaller lines start
        // 1.1 and 1.9 sizes down, so at 0.7 of the size each they do not overlap.
        ImGui::GetForegroundDrawList()->AddText(ImGui::GetFont(), fontSize, ImVec2(10.0f, 10.0f), IM_COL32(0, 0, 128, 255),
                                                me->label().c_str());
        // Below it, what the renderer spends on shadows.
        ImGui::GetForegroundDrawList()->AddText(ImGui::GetFont(), fontSize * 0.7f, ImVec2(10.0f, 10.0f + fontSize * 1.1f),
                                                IM_COL32(0, 0, 128, 255), me->shadowLabel().c_str());
        // And on its edges.
        if (const Display* display = me->engine().findSystem<Display>())
            ImGui::GetForegroundDrawList()->AddText(ImGui::GetFont(), fontSize * 0.7f, ImVec2(10.0f, 10.0f + fontSize * 1.9f),
                                                    IM_COL32(0, 0, 128, 255), display->antiAliasingLabel().c_str());
    });
}

void FPSDisplay::update() { deltaTime += (engine().time().unscaledDeltaTime() - deltaTime) * 0.1f; }

std::string FPSDisplay::label() const {
    const float ms = deltaTime * 1000.0f;
    // The time is 0 until the first update, hence the guard. 0.02 s gives "20.0 ms (50 fps)".
    const float fps = deltaTime > 0.0f ? 1.0f / deltaTime : 0.0f;
    return fmt::format("{:.1f} ms ({:.0f} fps)", ms, fps);
}

std::string FPSDisplay::shadowLabel() const {
    const Display* display = engine().findSystem<Display>();
    const int texels = display ? display->shadowMapTexels() : 0;
    return texels > 0 ? fmt::format("shadow map {0}x{0}", texels) : "no shadow map";
}

} // namespace hh
