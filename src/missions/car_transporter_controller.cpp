/*
 * Runs the loading of a transporter from its deck buttons. Each press goes through ChangeState,
 * which fires the rig's trigger and shows the buttons for the next step, while showTracks moves
 * the guides on to the next car. Inititate opens the panel and CompletedOp closes it. The current
 * deck state is not stored: the order of steps is kept by which buttons are visible.
 */
#include "missions/car_transporter_controller.h"

#include "missions/transporter_rig.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace hh {

const char* transporterStateName(TransporterState state) {
    switch (state) {
    case TransporterState::OpenTop: return "OpenTop";
    case TransporterState::CloseTop: return "CloseTop";
    case TransporterState::OpenBottom: return "OpenBottom";
    case TransporterState::CloseBottom: return "CloseBottom";
    }
    return "";
}

namespace {
// An unset reference is skipped, so a button, panel or guide may be left unassigned.
void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* obj = o.get()) obj->setActive(on);
}
} // namespace

void TransporterLoading::start() {
    // A short list is only logged; loading still runs, since the guide loops check the size of
    // each list.
    for (const auto* tracks : {&car1Tracks, &car2Tracks, &car3Tracks}) {
        if (tracks->size() < 2)
            engine().log().errorf("{} needs at least two guide tracks for every car", describe());
    }
}

void TransporterLoading::showTracks(int car) {
    if (!usesTracks()) return;
    for (auto* tracks : {&car1Tracks, &car2Tracks, &car3Tracks}) {
        for (size_t i = 0; i < tracks->size() && i < 2; ++i) show((*tracks)[i], false);
    }
    const std::vector<Ref<SceneObject>>* chosen = car == 1 ? &car1Tracks : car == 2 ? &car2Tracks : car == 3 ? &car3Tracks : nullptr;
    if (chosen)
        for (const Ref<SceneObject>& t : *chosen) show(t, true);
}

void TransporterLoading::fire(const std::string& trigger) {
    if (TransporterRig* rig = animatorController.get()) rig->SetTrigger(trigger);
}

void TransporterLoading::Inititate() {
    show(controllerCanvas, true);
    m_operating = true;
    onStartOp.invoke();
    showTracks(0);
}

// Opening the top guides the first car. Closing it leaves the guides as they are, and the second
// car's come on through EnableSecondCarTracks.
void TransporterLoading::TopButton(bool open) {
    if (open) {
        ChangeState(TransporterState::OpenTop);
        showTracks(1);
    } else {
        ChangeState(TransporterState::CloseTop);
    }
}

void TransporterLoading::BottomButton(bool open) {
    if (open) {
        ChangeState(TransporterState::OpenBottom);
        showTracks(3);
    } else {
        ChangeState(TransporterState::CloseBottom);
        showTracks(0);
    }
}

void TransporterLoading::EnableSecondCarTracks() { showTracks(2); }

void TransporterLoading::ChangeState(TransporterState toChangeTo) {
    // The state's name doubles as the trigger, so a changed string in transporterStateName must be
    // matched in the rig.
    fire(transporterStateName(toChangeTo));
    switch (toChangeTo) {
    case TransporterState::OpenTop:
        show(OpenTopButton, false);
        show(CloseTopButton, true);
        show(OpenBottomButton, false);
        show(CloseBottomButton, false);
        break;
    // The top cannot be reopened from here until the bottom has been closed. In the forklift
    // variant the bottom buttons stay as OpenTop left them, both hidden, so no deck button
    // remains.
    case TransporterState::CloseTop:
        show(OpenTopButton, false);
        show(CloseTopButton, false);
        if (!keepsBottomOnCloseTop()) {
            show(OpenBottomButton, true);
            show(CloseBottomButton, false);
        }
        break;
    case TransporterState::OpenBottom:
        show(OpenTopButton, false);
        show(CloseTopButton, false);
        show(OpenBottomButton, false);
        show(CloseBottomButton, true);
        break;
    // With both decks shut, either one may be opened again.
    case TransporterState::CloseBottom:
        show(OpenTopButton, true);
        show(CloseTopButton, false);
        show(OpenBottomButton, true);
        show(CloseBottomButton, false);
        break;
    }
}

void TransporterLoading::CompletedOp() {
    // The operation completes once, however many final slots report.
    if (m_completed) return;
    // Set before the callbacks run, so one that calls back into CompletedOp returns at the check
    // above.
    m_completed = true;
    m_operating = false;
    show(controllerCanvas, false);
    onCompleteOp.invoke();
}

void TransporterLoading::HideAllTracks() {
    for (auto* tracks : {&car1Tracks, &car2Tracks, &car3Tracks})
        for (const Ref<SceneObject>& t : *tracks) show(t, false);
}

void TransporterLoading::EnableHUDInTime(float time) { startRoutine(showHudAfter(time)); }

Routine TransporterLoading::showHudAfter(double seconds) {
    // Waits in real time, so a slowed or paused game clock does not hold the HUD back.
    co_await waitForSecondsRealtime(seconds);
    show(hudObject, true);
}

} // namespace hh
