// One fuel tank of a refuelling mission: once the player has arrived (Initiate) the shared refuel panel
// opens for it; the bar grows while the refuel button is held and the tank is full at 0.95.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

namespace hh {

class Image;
class RefuelCanvas;

class FillTankController : public Component {
public:
    FillTankController();

    Ref<RefuelCanvas> controllerCanvas;
    /// The fuel stream: shown while fuel flows.
    Ref<SceneObject> fillingVFX;
    bool isInitiated = false;
    bool isFilling = false;
    /// Set to the panel's bar when refuelling starts.
    Ref<Image> fillImage;
    /// Bar fraction per second while the button is held.
    float multiplier = 0.25f;
    CallbackList onStartFilling, onCompleteFilling;

    void Initiate();
    void StartFilling();
    void EndFilling();
    /// Stops refuelling before the tank is full (the player drove off): the panel closes, and the
    /// next start begins from an empty bar.
    void Abandon();
    void update() override;

    bool isComplete() const { return m_completed; }
    float progress() const;

private:
    void complete();
    bool m_completed = false;
};

} // namespace hh
