// A two-state button's look: an animator flag ("isChange") and a colour that flip with each press.
// The states live with the button; a button that shows a stored setting is given it when built.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hh {

class toggle_color : public Component {
public:
    Vec4 color1{1.0f};
    Vec4 color2{0.5f, 0.5f, 0.5f, 1.0f};
    bool changeColor = false;
    bool modifyColor = false;

    void color_change();
    void modify_color();
    void reset_color();
    void reset_anim();

    /// The animator flag "isChange".
    bool isChange() const { return m_isChange; }

private:
    void paint(const Vec4& c);
    bool m_isChange = false;
};

} // namespace hh
