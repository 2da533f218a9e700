#include "portrait/portrait_parking_sounds_manager.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "progress/prefs_manager.h"

namespace hh {

Ref<PortraitParkingSoundsManager> PortraitParkingSoundsManager::s_instance;

PortraitParkingSoundsManager* PortraitParkingSoundsManager::instance() { return s_instance.get(); }

void PortraitParkingSoundsManager::awake() {
    // A second copy (a scene loaded over one that kept its manager) gives way to the live one.
    if (PortraitParkingSoundsManager* live = s_instance.get(); live && live != this) {
        engine().destroy(sceneObject());
        return;
    }
    s_instance = this;
}

void PortraitParkingSoundsManager::start() {
    if (!soundsPlayer) soundsPlayer = getComponent<AudioSource>();
}

void PortraitParkingSoundsManager::onDestroy() {
    if (s_instance.get() == this) s_instance.reset();
}

void PortraitParkingSoundsManager::PlayHurtSound() { play(hurtSound.get()); }

void PortraitParkingSoundsManager::PlayVictorySound() { play(victorySound.get()); }

void PortraitParkingSoundsManager::play(AudioClip* clip) {
    if (PrefsManager::store().getInt("Sound", 1) == 0) return;
    AudioSource* player = soundsPlayer.get();
    if (!player || !clip) return;
    player->clip = clip;
    player->play(); // a new sound cuts the one playing
}

} // namespace hh
