// What the objects above a widget say about it: which root canvas it is under, whether every canvas on
// the way is enabled, and the combined effect of the canvas groups. Shared by the controls and the
// interface system.
#pragma once

namespace hh {

class Canvas;
class CanvasGroup;
class SceneObject;

struct UiChain {
    const Canvas* root = nullptr;
    bool canvasesEnabled = true;
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    /// The chain one level further down, through `object`.
    UiChain through(const SceneObject& object) const;
};

/// The chain of `object`, itself included.
UiChain uiChainOf(const SceneObject& object);

} // namespace hh
