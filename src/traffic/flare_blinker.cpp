/*
 * Drives a light's intensity with tweens: a repeating rise and fall while enabled, one fade to
 * dark on disable. Each handler kills the other's tween first, so two never write the intensity
 * together.
 */
#include "traffic/flare_blinker.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/render/light.h"
#include "platform/tween/tween_system.h"

namespace hh {

void FlareBlinker::attached() {
    if (!flare) flare = Ref<Light>(sceneObject().getComponent<Light>());
}

float FlareBlinker::brightness() const { return flare ? flare->intensity : 0.0f; }
void FlareBlinker::setBrightness(float b) {
    if (Light* l = flare.get()) l->intensity = b;
}

void FlareBlinker::onEnable() {
    TweenSystem* t = engine().findSystem<TweenSystem>();
    if (!t || !flare) return;
    m_fade.kill();
    const float from = brightness();
    auto set = [this](float v) { setBrightness(v); };
    // One round takes 1 s: 0.5 s up to 5, then 0.5 s down to 0.
    onSeq = t->sequence();
    onSeq.append(t->value(*this, from, MaxBrightness, Speed, set).setEase(Ease::Linear));
    onSeq.append(t->value(*this, MaxBrightness, 0.0f, Speed, set).setEase(Ease::Linear));
    onSeq.setLoops(-1);
}

void FlareBlinker::onDisable() {
    onSeq.kill();
    TweenSystem* t = engine().findSystem<TweenSystem>();
    if (!t || !flare) return;
    // Starts from the present brightness, so a lamp disabled mid-pulse dims without a jump.
    m_fade = t->value(*this, brightness(), 0.0f, Speed, [this](float v) { setBrightness(v); }).setEase(Ease::Linear);
}

} // namespace hh
