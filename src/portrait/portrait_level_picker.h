// PortraitLevelPicker: the menu's grid of portrait parking levels 1-20: a lock on each level not yet
// open, a tick on each one completed, refreshed whenever the grid is shown.
#pragma once

#include "platform/core/component.h"

#include <vector>

namespace hh {

class Button;

class PortraitLevelPicker : public Component {
public:
    struct Entry {
        Ref<Button> button;
        Ref<SceneObject> lock;
        Ref<SceneObject> tick;
    };
    /// Indexed by level (0 first).
    std::vector<Entry> levels;

    /// The key that records a completed portrait level.
    static std::string completedKey(int level);

    void onEnable() override;
    void refresh();
};

} // namespace hh
