/*
 * Keeps one countdown that also serves as the visible state: show() sets it and update() runs it
 * down.
 */
#include "gameplay/level_instructions.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/text.h"

namespace hh {

void LevelInstructions::show(const std::string& instructions) {
    if (Text* t = text.get()) t->text = instructions;
    m_left = instructions.empty() ? 0.0f : showSeconds;
    // showing() reads m_left, so the countdown must be set before this line.
    if (SceneObject* p = panel.get()) p->setActive(showing());
}

void LevelInstructions::update() {
    if (m_left <= 0.0f) return;
    m_left -= engine().time().deltaTime();
    if (m_left > 0.0f) return;
    m_left = 0.0f;
    if (SceneObject* p = panel.get()) p->setActive(false);
}

} // namespace hh
