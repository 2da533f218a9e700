/*
 * Sorts the device into a tier by its memory and adjusts the scene to it when its components
 * start. The tier is read through the preference store, so a stored answer outlasts any later
 * change in the reported memory.
 */
#include "progress/optimizations_anr.h"

#include "platform/audio/audio_source.h"
#include "platform/cameras/camera.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/prefs/preference_store.h"
#include "platform/tween/tween_animation.h"
#include "progress/prefs_manager.h"

namespace hh {

namespace {
int memoryMb() {
    Device* d = Engine::current().findSystem<Device>();
    // Without a Device the assumed 2048 MB falls in neither tier: not below 1024, not above 4024.
    return d ? d->systemMemorySize() : 2048;
}
/// The stored tier; decided by `rule` on the memory the first time it is asked for, then kept.
template <class Rule>
bool tier(const char* key, Rule rule) {
    PreferenceStore& store = PrefsManager::store();
    // Changing a threshold has no effect where the key is already stored, since the rule runs only
    // when it is missing.
    if (!store.hasKey(key)) store.setInt(key, rule(memoryMb()) ? 1 : 0);
    return store.getInt(key) == 1;
}
} // namespace

bool OptimizationsANR::IsLowEnd() {
    return tier("LowEnd", [](int mb) { return mb < 1024; });
}

bool OptimizationsANR::IsHighEnd() {
    return tier("HighEnd", [](int mb) { return mb > 4024; });
}

void OptimizationsANR::start() {
    // Overwrites a tier decided earlier and stays in the store, so later IsLowEnd calls answer
    // true as well.
    if (testingEditor) PrefsManager::store().setInt("LowEnd", 1);
    // Runs on every tier, before the low-end branch.
    for (const auto& a : allAnimations) {
        if (TweenAnimation* anim = a.get()) engine().destroy(*anim);
    }
    Device* device = engine().findSystem<Device>();
    if (testingEditor || IsLowEnd()) {
        for (const auto& s : audioSources) {
            if (AudioSource* src = s.get()) src->setEnabled(false);
        }
        for (const auto& o : disableInLowEnd) {
            if (SceneObject* obj = o.get()) obj->setActive(false);
        }
        if (device && device->qualityLevel() != 0) device->setQualityLevel(0);
    } else {
        // Lifts only level 0; a higher level already set is kept.
        if (device && device->qualityLevel() == 0) device->setQualityLevel(1);
        if (device && IsHighEnd()) {
            device->setShadows(ShadowQuality::HardOnly);
            device->setVSyncCount(1);
        }
    }
}

void OptimizeCameraLowEnd::start() {
    // Other devices keep the camera settings the scene came with.
    if (!OptimizationsANR::IsLowEnd()) return;
    if (Camera* c = theCamera.get()) c->renderingPath = RenderingPath::VertexLit;
    for (const auto& v : allVCams) {
        if (VirtualCamera* cam = v.get()) cam->lens.farClip = 100.0f;
    }
}

} // namespace hh
