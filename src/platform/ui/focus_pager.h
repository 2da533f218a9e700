// Pages the keyboard and pad focus through a list of controls with two keys (the pad's shoulder
// buttons): the modes of the level screen, or its levels while their panel is open. Controls that
// cannot take the focus now (locked, hidden, covered) are passed over.
#pragma once

#include "platform/core/component.h"

#include <string>
#include <vector>

namespace hh {

class Selectable;

class FocusPager : public Component {
public:
    std::vector<Ref<Selectable>> pages;
    std::vector<std::string> previousKeys{"PadLeftshoulder"};
    std::vector<std::string> nextKeys{"PadRightshoulder"};

    void update() override;
};

} // namespace hh
