// The device tier, decided once by memory and kept in the store, and the per-scene optimisations it
// drives: low-end devices lose listed sounds and objects and drop to the lowest quality; high-end ones
// get hard shadows and vertical sync.
#pragma once

#include "platform/core/component.h"

#include <vector>

namespace hh {

class AudioSource;
class Camera;
class TweenAnimation;
class VirtualCamera;

class OptimizationsANR : public Component {
public:
    std::vector<Ref<TweenAnimation>> allAnimations;
    std::vector<Ref<AudioSource>> audioSources;
    std::vector<Ref<SceneObject>> disableInLowEnd;
    bool testingEditor = false;

    /// Below 1024 MB of memory; decided on first use and stored as "LowEnd".
    static bool IsLowEnd();
    /// Above 4024 MB of memory; decided on first use and stored as "HighEnd".
    static bool IsHighEnd();

    void start() override;
};

class OptimizeCameraLowEnd : public Component {
public:
    Ref<Camera> theCamera;
    std::vector<Ref<VirtualCamera>> allVCams;

    void start() override;
};

} // namespace hh
