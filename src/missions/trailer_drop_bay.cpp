/*
 * Each update tests the trailer through trailerInBay and lets the standing time grow; the first
 * update to reach settleTime latches m_dropped, raises the event and runs the callbacks.
 */
#include "missions/trailer_drop_bay.h"

#include "events/game_event.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_trailer.h"

#include <cmath>

namespace hh {

bool TrailerDropBay::trailerInBay() const {
    const VehicleTrailer* t = trailer.get();
    if (!t || !t->isAttached()) return false;
    Vec3 d = t->transform().position() - transform().position();
    // Only the distance along the ground counts, whatever the bay marker's height.
    d.y = 0.0f;
    return glm::length(d) <= radius;
}

void TrailerDropBay::update() {
    if (m_dropped) return;
    const VehicleTrailer* t = trailer.get();
    const VehicleController* truck = t ? t->attachedVehicle() : nullptr;
    if (!truck || !trailerInBay() || std::abs(truck->speed()) > 1.5f) {
        // The stand must be unbroken: 0.9 s at rest and then a short roll starts again from zero.
        m_still = 0.0f;
        return;
    }
    m_still += engine().time().deltaTime();
    if (m_still < settleTime) return;
    m_dropped = true;
    if (GameEvent* e = dropEvent.get()) e->Raise();
    onDropped.invoke();
}

} // namespace hh
