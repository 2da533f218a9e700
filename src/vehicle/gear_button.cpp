#include "vehicle/gear_button.h"

#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/vehicle/vehicle_gear_button.h"
#include "platform/vehicle/vehicle_settings.h"

namespace hh {

GearButton::GearButton() {
    registerMethod("ShowForward", [this] { ShowForward(); });
}

void GearButton::onEnable() {
    GameEventListenerMB::onEnable();
    // The shifter chooses the direction itself: holding the brake must not put the vehicle in reverse.
    VehicleSettings::of(engine()).autoReverse = false;
}

void GearButton::OnEventRaised() {
    GameEventListenerMB::OnEventRaised();
    invoke("ShowForward", 0.05);
}

void GearButton::ClickButton() {
    m_isForward = !m_isForward;
    if (m_isForward) ShowForward();
    else ShowReverse();
}

void GearButton::show(bool forward) {
    if (Image* knob = gearHandle.get()) knob->color = forward ? Vec4{0, 1, 0, 1} : Vec4{1, 0, 0, 1};
    const float value = forward ? 0.0f : 1.0f;
    if (Slider* s = scrollbar.get()) s->setValue(value);
    if (VehicleGearButton* b = button.get()) {
        b->sliderValue = value;
        b->changeGear(forward ? 0 : 2);
        b->readSlider();
    }
}

void GearButton::ShowForward() {
    // The event shows forward too; the next press then picks reverse, as the knob says.
    m_isForward = true;
    show(true);
}

void GearButton::ShowReverse() { show(false); }

} // namespace hh
