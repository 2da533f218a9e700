// A fresh engine with a silent audio system and helpers for clips and sources.
#pragma once

#include "fixtures/engine_fixture.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/game_clips.h"

#include <cmath>
#include <string>

namespace hh::test {

class AudioTest : public EngineTest {
public:
    AudioTest() : audio(engine->addSystem<AudioSystem>(*engine)), heard(*audio.nullBackend()) {}

    Scene& scene() {
        if (!m_scene) m_scene = &loadScene(0, [](Scene&) {});
        return *m_scene;
    }
    /// A clip of a steady tone lasting `seconds`.
    AudioClip& clip(const std::string& name, double seconds, int rate = 22050) {
        AudioClip& c = engine->assets().get<AudioClip>(name);
        c.frequency = rate;
        std::vector<std::int16_t> s(static_cast<size_t>(std::lround(seconds * rate)));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<std::int16_t>(8000.0 * std::sin(static_cast<double>(i) * 0.1));
        c.setSamples(std::move(s));
        return c;
    }
    AudioClip& gameClip(std::string_view name) { return *hh::gameClip(engine->assets(), name); }
    /// A source on a new object, not playing on its own.
    AudioSource& source(const std::string& objectName, AudioClip* c = nullptr, Vec3 at = Vec3{0.0f}) {
        SceneObject& o = scene().createObject(objectName);
        o.transform().setPosition(at);
        AudioSource& s = o.addComponent<AudioSource>();
        s.playOnAwake = false;
        s.clip = c;
        return s;
    }

    AudioSystem& audio;
    NullAudioBackend& heard;

private:
    Scene* m_scene = nullptr;
};

} // namespace hh::test
