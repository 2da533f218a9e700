/*
 * Connects one shared button and bar to whichever tank is current. The button's callbacks are
 * added once and look the tank up at each press, so changing tanks needs no rewiring.
 */
#include "missions/refuel_canvas.h"

#include "events/event_trigg_button.h"
#include "missions/fill_tank_controller.h"
#include "platform/core/scene_object.h"
#include "platform/ui/image.h"

namespace hh {

void RefuelCanvas::awake() {
    if (m_wired) return;
    if (EventTriggButton* button = refuelButton.get()) {
        m_wired = true;
        Ref<RefuelCanvas> self = *this;
        button->mOnDown.add([self] {
            if (RefuelCanvas* c = self.get()) c->pressRelay();
        });
        button->mOnUp.add([self] {
            if (RefuelCanvas* c = self.get()) c->releaseRelay();
        });
    }
}

void RefuelCanvas::pressRelay() {
    if (FillTankController* tank = currentFillTankController.get()) tank->StartFilling();
}

void RefuelCanvas::releaseRelay() {
    if (FillTankController* tank = currentFillTankController.get()) tank->EndFilling();
}

void RefuelCanvas::StartRefuelOp(FillTankController& tank) {
    // Covers a button that was not there when awake ran; the wired flag keeps the callbacks from
    // being added twice.
    if (!m_wired) awake();
    // Another tank's operation ends first: one tank at a time.
    if (currentFillTankController && currentFillTankController.get() != &tank) EndRefuelOp();
    // Ending another tank's operation has just hidden the panel, so showing it must come after
    // that.
    if (SceneObject* panel = controllerCanvas.get()) panel->setActive(true);
    currentFillTankController = tank;
    tank.fillImage = refuelProgressBar;
    if (Image* bar = refuelProgressBar.get()) bar->fillAmount = 0.0f;
    onStartOp.invoke();
}

void RefuelCanvas::EndRefuelOp() {
    if (SceneObject* panel = controllerCanvas.get()) panel->setActive(false);
    if (Image* bar = refuelProgressBar.get()) bar->fillAmount = 0.0f;
    // A button still held when the panel closes must not leave the tank filling.
    if (FillTankController* tank = currentFillTankController.get()) tank->EndFilling();
    // Let go of the tank only after its filling has ended, since the call above reaches it through
    // this reference.
    currentFillTankController.reset();
    onEndOp.invoke();
}

} // namespace hh
