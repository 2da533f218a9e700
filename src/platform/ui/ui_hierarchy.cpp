/*
 * Gathers what canvases and canvas groups above an object do to it. uiChainOf lists the ancestors,
 * then folds them from the top down through UiChain::through, which returns a changed copy, so one
 * parent chain can serve several children.
 */
#include "platform/ui/ui_hierarchy.h"

#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"

#include <vector>

namespace hh {

UiChain UiChain::through(const SceneObject& object) const {
    UiChain c = *this;
    for (const auto& comp : object.components()) {
        if (const auto* canvas = dynamic_cast<const Canvas*>(comp.get())) {
            // The first canvas met stays the root; nested ones only affect canvasesEnabled.
            if (!c.root) c.root = canvas;
            c.canvasesEnabled = c.canvasesEnabled && canvas->enabled();
        } else if (const auto* group = dynamic_cast<const CanvasGroup*>(comp.get())) {
            // A disabled group has no effect, as if it were not there.
            if (!group->enabled()) continue;
            // Nested groups multiply: 0.5 inside 0.5 gives 0.25.
            c.alpha *= group->alpha;
            c.interactable = c.interactable && group->interactable;
            c.blocksRaycasts = c.blocksRaycasts && group->blocksRaycasts;
        }
    }
    return c;
}

UiChain uiChainOf(const SceneObject& object) {
    std::vector<const SceneObject*> path;
    for (const Transform* t = &object.transform(); t; t = t->parent())
        path.push_back(&t->sceneObject());
    UiChain chain;
    // Reversed, because path runs from the object upwards and root must be the topmost canvas.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        chain = chain.through(**it);
    return chain;
}

} // namespace hh
