/*
 * Keeps two independent flips: color_change turns the animator flag and leaves the colour alone,
 * while modify_color swaps the image between its two colours. Each has its own reset.
 */
#include "menu/toggle_color.h"

#include "platform/core/scene_object.h"
#include "platform/ui/image.h"

namespace hh {

void toggle_color::paint(const Vec4& c) {
    if (Image* img = getComponent<Image>()) img->color = c;
}

void toggle_color::color_change() {
    changeColor = !changeColor;
    m_isChange = changeColor;
}

void toggle_color::modify_color() {
    modifyColor = !modifyColor;
    paint(modifyColor ? color2 : color1);
}

void toggle_color::reset_color() {
    modifyColor = false;
    paint(color1);
}

void toggle_color::reset_anim() {
    changeColor = false;
    m_isChange = false;
}

} // namespace hh
