/*
 * Applies the sound and music switches to the icons and to what is heard. The apply functions
 * write the save first and then call their show counterparts, which never touch the save, so a
 * scene can replay stored settings through those alone.
 */
#include "progress/audio_settings.h"

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "progress/prefs_manager.h"

namespace hh {

namespace {
void showIcons(AudioToggleIcons icons, bool on) {
    // Each icon is checked by itself, so a scene may supply just one of the pair, or neither.
    if (SceneObject* o = icons.on.get()) o->setActive(on);
    if (SceneObject* o = icons.off.get()) o->setActive(!on);
}
} // namespace

void showSoundSetting(Engine& engine, bool on, AudioToggleIcons icons) {
    showIcons(icons, on);
    if (AudioSystem* audio = engine.findSystem<AudioSystem>()) audio->setListenerVolume(on ? 1.0f : 0.0f);
}

void showMusicSetting(bool on, AudioToggleIcons icons, AudioSource* music) {
    showIcons(icons, on);
    // The icons are already updated here; a caller without background music still gets those.
    if (!music) return;
    // Music already playing goes on where it is rather than starting over.
    if (on) {
        if (!music->isPlaying()) music->play();
    } else {
        music->stop();
    }
}

void applySoundSetting(Engine& engine, bool on, AudioToggleIcons icons) {
    PrefsManager::SetSound(on);
    showSoundSetting(engine, on, icons);
}

void applyMusicSetting(bool on, AudioToggleIcons icons, AudioSource* music) {
    PrefsManager::SetMusic(on);
    showMusicSetting(on, icons, music);
}

} // namespace hh
