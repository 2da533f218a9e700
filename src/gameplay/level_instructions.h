// The short text a level shows over the road when it starts ("Back up to the trailer ..."), for a few
// seconds of play; it waits while the game is paused.
#pragma once

#include "platform/core/component.h"

#include <string>

namespace hh {

class Text;

class LevelInstructions : public Component {
public:
    Ref<SceneObject> panel; // shown with the text
    Ref<Text> text;
    float showSeconds = 6.0f;

    /// Shows `instructions` for `showSeconds` of game time; an empty text hides the panel.
    void show(const std::string& instructions);
    bool showing() const { return m_left > 0.0f; }
    void update() override;

private:
    float m_left = 0.0f;
};

} // namespace hh
