/*
 * Splits the level buttons into pages by their position in the list; opening and turning both end
 * in showPage, which limits the page number and then sets buttons, arrows and label to match.
 */
#include "menu/level_pages.h"

#include "menu/level_button.h"
#include "platform/core/scene_object.h"
#include "platform/ui/text.h"

#include <algorithm>

namespace hh {

int LevelPages::pageCount() const {
    const int n = static_cast<int>(buttons.size());
    // Rounds up: 25 buttons at 10 a page give (25 + 9) / 10 = 3. An empty list still counts as one
    // page.
    return std::max(1, (n + std::max(perPage, 1) - 1) / std::max(perPage, 1));
}

void LevelPages::showPage(int page) {
    m_page = std::clamp(page, 0, pageCount() - 1);
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (LevelButton* b = buttons[i].get()) b->sceneObject().setActive(static_cast<int>(i) / perPage == m_page);
    }
    const bool several = pageCount() > 1;
    if (SceneObject* a = previousArrow.get()) a->setActive(several && m_page > 0);
    if (SceneObject* a = nextArrow.get()) a->setActive(several && m_page + 1 < pageCount());
    if (Text* t = pageLabel.get()) t->text = several ? std::to_string(m_page + 1) + " / " + std::to_string(pageCount()) : "";
}

void LevelPages::onEnable() {
    int furthest = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The scan runs to the end, so a locked level in between does not hide a later open one.
        if (const LevelButton* b = buttons[i].get(); b && b->unlocked()) furthest = static_cast<int>(i);
    }
    showPage(furthest / std::max(perPage, 1));
}

} // namespace hh
