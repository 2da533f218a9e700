// The base of every interface widget (images, texts, buttons, toggles, sliders, scrollbars), so the
// interface system can list them for drawing and for scripted play without knowing each kind.
#pragma once

#include "platform/core/component.h"

namespace hh {

enum class UiWidgetKind { Image, Text, Button, Toggle, Slider, Scrollbar };

const char* uiWidgetKindName(UiWidgetKind kind);

class UiWidget : public Component {
public:
    virtual UiWidgetKind kind() const = 0;
};

} // namespace hh
