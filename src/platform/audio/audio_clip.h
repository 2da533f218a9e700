// AudioClip: a sound as mono 16-bit samples (22 050 or 44 100 per second), shared as a data asset so
// every source that names it plays the same samples. Samples must not change while the clip plays.
#pragma once

#include "platform/core/assets.h"

#include <cstdint>
#include <vector>

namespace hh {

class AudioClip : public DataAsset {
public:
    /// Samples per second.
    int frequency = 22050;
    std::vector<std::int16_t> samples;

    /// Seconds.
    float length() const {
        return frequency > 0 ? static_cast<float>(samples.size()) / static_cast<float>(frequency) : 0.0f;
    }
};

} // namespace hh
