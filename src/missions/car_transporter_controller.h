// The loading of a car transporter: the loading panel with the deck buttons, the ramps they work and
// the coloured guide tracks that show where the next car goes. CarTransporterController drives decks
// only (guides optional; a variant serves the forklift missions, where closing the top deck offers
// nothing further); CarTransporterTwoController adds rear doors and always uses its guides.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"

#include <string>
#include <vector>

namespace hh {

class TransporterRig;

enum class TransporterState { OpenTop = 0, CloseTop = 1, OpenBottom = 2, CloseBottom = 3 };
/// The animation trigger of each state: "OpenTop", "CloseTop", "OpenBottom", "CloseBottom".
const char* transporterStateName(TransporterState state);

/// What both kinds of transporter share.
class TransporterLoading : public Component {
public:
    Ref<TransporterRig> animatorController;
    Ref<SceneObject> OpenTopButton, CloseTopButton, OpenBottomButton, CloseBottomButton;
    /// Guide tracks for the first, second and third car; at least two each.
    std::vector<Ref<SceneObject>> car1Tracks, car2Tracks, car3Tracks;
    Ref<SceneObject> controllerCanvas;
    CallbackList onStartOp, onCompleteOp;
    Ref<SceneObject> hudObject;

    void start() override;

    void Inititate();
    void TopButton(bool open);
    void BottomButton(bool open);
    void EnableSecondCarTracks();
    void ChangeState(TransporterState toChangeTo);
    void CompletedOp();
    void EnableHUDInTime(float time);
    /// Hides every guide of every car (the guide changes above cover only the first two of each).
    void HideAllTracks();

    /// The operation has started and not yet completed.
    bool operating() const { return m_operating; }
    bool completed() const { return m_completed; }

protected:
    /// Whether guide changes happen at all.
    virtual bool usesTracks() const { return true; }
    /// Closing the top leaves the bottom buttons as they were.
    virtual bool keepsBottomOnCloseTop() const { return false; }
    /// Hides guides 0 and 1 of every car, then shows all of `car` (1 to 3; 0 shows none).
    void showTracks(int car);
    void fire(const std::string& trigger);

private:
    Routine showHudAfter(double seconds);
    bool m_operating = false;
    bool m_completed = false;
};

class CarTransporterController : public TransporterLoading {
public:
    bool showTracks = true;
    bool isForForklift = false;

protected:
    bool usesTracks() const override { return showTracks; }
    bool keepsBottomOnCloseTop() const override { return isForForklift; }
};

} // namespace hh
