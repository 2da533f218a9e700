/*
 * Sets each menu entry from the preference store: the highest open level decides button and lock,
 * a per-level flag the tick.
 */
#include "portrait/portrait_level_picker.h"

#include "platform/ui/button.h"
#include "progress/prefs_manager.h"

#include <fmt/format.h>

namespace hh {

// PortraitParkingLevelsManager writes its completion flag under this same key, so both sides
// change together.
std::string PortraitLevelPicker::completedKey(int level) { return fmt::format("PortraitLevel_{}_Completed", level); }

void PortraitLevelPicker::onEnable() { refresh(); }

void PortraitLevelPicker::refresh() {
    const PreferenceStore& store = PrefsManager::store();
    const int unlocked = store.getInt("PortraitLevelsUnlocked");
    for (size_t i = 0; i < levels.size(); ++i) {
        const int level = static_cast<int>(i);
        // Inclusive: a stored 3 opens levels 0 to 3.
        const bool open = level <= unlocked;
        if (Button* b = levels[i].button.get()) b->interactable = open;
        if (SceneObject* l = levels[i].lock.get()) l->setActive(!open);
        if (SceneObject* t = levels[i].tick.get()) t->setActive(open && store.getInt(completedKey(level)) == 1);
    }
}

} // namespace hh
