/*
 * Records the local position once in start and writes it back every update, undoing any movement
 * in between.
 */
#include "utilities/fix_at_one_position.h"

#include "platform/core/transform.h"

namespace hh {

void FixAtOnePosition::start() { startPos = transform().localPosition(); }

void FixAtOnePosition::update() { transform().setLocalPosition(startPos); }

} // namespace hh
