// PlayerController: on the player's vehicle in the infinite drive. It asks the road set ahead for
// traffic at intervals that shrink with speed, and reports crossing a signalled junction against the
// signal through its "Route1" and "Route2" gates.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <map>

namespace hh {

class VehicleController;

class PlayerController : public Component {
public:
    static PlayerController* instance;

    Ref<VehicleController> carControllerRef;
    float GenerateTrafficAfterSeconds = 4.0f;
    bool isPlayerCrossing = false;

    /// The traffic request interval at a speed in km/h.
    static float intervalFor(float speedKmh);
    /// Traffic requests that found a generator ahead.
    int requestsAnswered() const { return m_answered; }

    void awake() override;
    void update() override;
    void onDestroy() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    float m_timer = 0.0f;
    bool m_sentinel = false;
    int m_answered = 0;
    // How many of the vehicle's colliders are inside each gate: a truck's load box enters with its
    // chassis, and a gate counts once per passage.
    std::map<const Collider*, int> m_inGate;
};

} // namespace hh
