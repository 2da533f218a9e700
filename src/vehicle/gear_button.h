// GearButton: the forward / reverse shifter of the semi-automatic gearbox on the heads-up display.
// Each press flips the direction; the knob is green forward and red in reverse.
#pragma once

#include "events/game_event_listener_mb.h"

namespace hh {

class Image;
class Slider;
class VehicleGearButton;

class GearButton : public GameEventListenerMB {
public:
    GearButton();

    Ref<Slider> scrollbar;
    Ref<Image> gearHandle;
    Ref<VehicleGearButton> button;

    bool isForward() const { return m_isForward; }

    void onEnable() override;
    void OnEventRaised() override;

    void ClickButton();
    void ShowForward();
    void ShowReverse();

private:
    void show(bool forward);
    bool m_isForward = true;
};

} // namespace hh
