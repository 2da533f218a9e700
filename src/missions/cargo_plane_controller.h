// The cargo plane's cut-scene clock: the start callbacks when the level opens, the landing ones 13 s
// later and the end 4 s after that, all in real time so that pausing does not stretch the scene.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

namespace hh {

class CargoPlaneController : public Component {
public:
    static constexpr double kLandingAt = 13.0;
    static constexpr double kEndAfterLanding = 4.0;

    CallbackList toDoOnStart, toDoOnLanding, toDoOnCutSceneEnd;
    Ref<SceneObject> midAirCam, cargoDoorCam;

    void start() override;
    void Initiate() {}

    bool landed() const { return m_landed; }
    bool cutSceneOver() const { return m_over; }

private:
    Routine cutScene();
    bool m_landed = false;
    bool m_over = false;
};

} // namespace hh
