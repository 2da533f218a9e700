// The refuel panel shared by a level's tanks: a hold-to-refuel button and a progress bar. Opened for
// one tank at a time; while open, pressing and releasing the button starts and stops that tank.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

namespace hh {

class EventTriggButton;
class FillTankController;
class Image;

class RefuelCanvas : public Component {
public:
    Ref<EventTriggButton> refuelButton;
    Ref<Image> refuelProgressBar;
    /// The panel's object, shown only while a tank is being refuelled.
    Ref<SceneObject> controllerCanvas;
    CallbackList onStartOp, onEndOp;

    void awake() override;
    void StartRefuelOp(FillTankController& tank);
    void EndRefuelOp();

    bool isOpen() const { return static_cast<bool>(currentFillTankController); }
    FillTankController* currentTank() const { return currentFillTankController.get(); }

private:
    // The button's relays to the tank being refuelled: wired once to the button, they reach a tank
    // only while the panel is open for it.
    void pressRelay();
    void releaseRelay();

    Ref<FillTankController> currentFillTankController;
    bool m_wired = false;
};

} // namespace hh
