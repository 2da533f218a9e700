// The level intro: the destination camera, then the start camera, each for a moment, before the chase
// camera takes over. Any key or touch skips it.
#pragma once

#include "platform/core/component.h"

namespace hh {

class VirtualCamera;

class IntroCameras : public Component {
public:
    Ref<VirtualCamera> destination;
    Ref<VirtualCamera> start;
    float destinationSeconds = 2.5f;
    float startSeconds = 2.0f;
    int livePriority = 30;

    void awake() override;
    void update() override;
    bool running() const { return m_running; }
    void skip();

private:
    void show(VirtualCamera* cam, bool on);
    float m_elapsed = 0.0f;
    bool m_running = true;
};

} // namespace hh
