// A mode's level buttons shown a page at a time, with arrows (and Page Up / Page Down) to turn the pages:
// a mode with more levels than the panel holds stays readable and every button stays in reach.
#pragma once

#include "platform/core/component.h"

#include <string>
#include <vector>

namespace hh {

class LevelButton;
class Text;

class LevelPages : public Component {
public:
    std::vector<Ref<LevelButton>> buttons; // in the order they are numbered
    int perPage = 10;
    Ref<SceneObject> previousArrow;
    Ref<SceneObject> nextArrow;
    Ref<Text> pageLabel; // "2 / 3"

    int pageCount() const;
    int page() const { return m_page; }
    void showPage(int page);
    void nextPage() { showPage(m_page + 1); }
    void previousPage() { showPage(m_page - 1); }

    /// Opens on the page of the furthest level the player may play.
    void onEnable() override;

private:
    int m_page = 0;
};

} // namespace hh
