// An image that fades through its pictures one after the other without end (the menu's backdrops):
// each fades in over 1 s, stays 1 s and fades out over 1 s.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace hh {

class Image;

class SpriteChangeTween : public Component {
public:
    Ref<Image> image;
    std::vector<std::string> allSprites;
    bool randomOrder = false;

    void start() override;

    int current() const { return counter; }

private:
    void showNext();
    int counter = 0;
};

} // namespace hh
