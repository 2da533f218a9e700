// The controls screen, opened from the menu's settings and from the pause dialogue: the gearbox mode,
// the control scheme, and the table of keys and pad buttons with rebinding and "Reset to defaults".
#pragma once

#include "platform/core/object.h"

namespace hh {

class Scene;
class SceneObject;

/// Builds the screen as a hidden full-size panel under `parent`; Back hides it again, and so does
/// `openedFrom` going away (when given). Returns it.
SceneObject& buildControlsPanel(Scene& scene, SceneObject& parent, SceneObject* openedFrom = nullptr);

} // namespace hh
