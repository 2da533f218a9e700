// FlareBlinker: a lamp that pulses while enabled and fades out when disabled (traffic indicators).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

namespace hh {

class Light;

class FlareBlinker : public Component {
public:
    Ref<Light> flare;

    void attached() override;
    void onEnable() override;
    void onDisable() override;
    float brightness() const;

private:
    void setBrightness(float b);
    float MaxBrightness = 5.0f;
    float Speed = 0.5f;
    Sequence onSeq;
    Tween m_fade;
};

} // namespace hh
