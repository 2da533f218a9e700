/*
 * Runs one refuelling from Initiate() to either complete() or Abandon(). The button methods only
 * set isFilling; update() does the work, growing the panel's bar and showing the stream to match.
 * The bar's fill amount is itself the progress, with no separate counter. Both endings clear the
 * flags, hide the stream and close the panel, but only complete() marks the tank full and runs the
 * completion callbacks.
 */
#include "missions/fill_tank_controller.h"

#include "missions/refuel_canvas.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/image.h"

#include <algorithm>

namespace hh {

namespace {
constexpr float kFull = 0.95f;
}

FillTankController::FillTankController() {
    registerMethod("Initiate", [this] { Initiate(); });
}

void FillTankController::Initiate() {
    if (isInitiated) return;
    isInitiated = true;
    m_completed = false;
    isFilling = false;
    onStartFilling.invoke();
    if (RefuelCanvas* canvas = controllerCanvas.get()) canvas->StartRefuelOp(*this);
}

void FillTankController::StartFilling() {
    // A press outside a refuelling is ignored, so it cannot carry over into the next one.
    if (isInitiated) isFilling = true;
}

void FillTankController::EndFilling() { isFilling = false; }

void FillTankController::Abandon() {
    if (!isInitiated) return;
    // Hidden here because update() returns early once isInitiated is false and would leave the
    // stream showing.
    if (SceneObject* stream = fillingVFX.get()) stream->setActive(false);
    isInitiated = false;
    isFilling = false;
    if (RefuelCanvas* canvas = controllerCanvas.get()) canvas->EndRefuelOp();
}

float FillTankController::progress() const {
    const Image* bar = fillImage.get();
    return bar ? bar->fillAmount : 0.0f;
}

void FillTankController::update() {
    if (!isInitiated) return;
    SceneObject* stream = fillingVFX.get();
    if (isFilling) {
        if (Image* bar = fillImage.get()) {
            // Scaled by frame time, so the rate does not depend on the frame rate: at 0.25 a
            // second an empty bar reaches 0.95 after about 3.8 s.
            bar->fillAmount = std::min(1.0f, bar->fillAmount + multiplier * engine().time().deltaTime());
            if (bar->fillAmount >= kFull) {
                complete();
                // Returns at once, since the code below would show the stream that complete() has
                // just hidden.
                return;
            }
        }
        if (stream && !stream->activeSelf()) stream->setActive(true);
    } else if (stream && stream->activeSelf()) {
        stream->setActive(false);
    }
}

void FillTankController::complete() {
    if (SceneObject* stream = fillingVFX.get()) stream->setActive(false);
    // The state is settled before the callbacks run, so they see a finished tank and may start
    // another.
    isInitiated = false;
    isFilling = false;
    m_completed = true;
    if (RefuelCanvas* canvas = controllerCanvas.get()) canvas->EndRefuelOp();
    onCompleteFilling.invoke();
}

} // namespace hh
