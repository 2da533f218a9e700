// The sound and music settings as the menu and a level both apply them: stored in the save, shown by
// a pair of on / off icons, and heard (the listener's volume, the background music).
#pragma once

#include "platform/core/object.h"

namespace hh {

class AudioSource;
class Engine;
class SceneObject;

struct AudioToggleIcons {
    const Ref<SceneObject>& on;
    const Ref<SceneObject>& off;
};

/// Stores "Sound", shows the matching icon and sets the global listener volume to 1 or 0.
void applySoundSetting(Engine& engine, bool on, AudioToggleIcons icons);
/// Stores "Music", shows the matching icon and plays or stops the background music.
void applyMusicSetting(bool on, AudioToggleIcons icons, AudioSource* music);
/// The same without storing anything: a scene that starts with the saved settings leaves the save as
/// it found it.
void showSoundSetting(Engine& engine, bool on, AudioToggleIcons icons);
void showMusicSetting(bool on, AudioToggleIcons icons, AudioSource* music);

} // namespace hh
