/*
 * Adds speed to the object's local x rotation once per update, unscaled by time, so a higher frame
 * rate spins it faster.
 */
#include "traffic/traffic_wheel.h"

#include "platform/core/transform.h"

namespace hh {

void TrafficWheel::update() { transform().rotateLocal({speed, 0.0f, 0.0f}); }

} // namespace hh
