// CanvasGroup: fades, locks or lets clicks through a whole panel at once; it affects every widget below
// its object, and groups multiply down the hierarchy.
#pragma once

#include "platform/core/component.h"

namespace hh {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    /// False makes every widget below not pressable.
    bool interactable = true;
    /// False lets the pointer pass through to whatever lies beneath.
    bool blocksRaycasts = true;
};

} // namespace hh
