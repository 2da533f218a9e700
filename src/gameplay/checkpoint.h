// A career level's checkpoint chain: only the next checkpoint is shown; reaching it moves the reset
// point, plays a chime and shows the following one, and after the last the final destination appears.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/callback_list.h"
#include "platform/core/component.h"

#include <vector>

namespace hh {

class LevelManager;

class Checkpoint : public Component {
public:
    std::vector<Ref<Transform>> CPArray;
    bool isCurrentLevel = false;
    Ref<AudioClip> cpSound;
    Ref<Transform> targetCheckpoint;
    Ref<LevelManager> levelController;

    void start() override;
    void ChangeCheckpoint();
    /// Checkpoints passed so far (the index of the one to reach next).
    int passed() const { return CPIndex; }

private:
    int CPIndex = 0;
};

/// One checkpoint of the chain, with its trigger volume.
class CheckpointObject : public Component {
public:
    bool useEvent = false;
    CallbackList OnPlayerEnter;

    void onTriggerEnter(Collider& other) override;
};

} // namespace hh
