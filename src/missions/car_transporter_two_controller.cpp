/*
 * Each door action fires an event by name, hides its own button if that still exists and selects a
 * track stage: 1 on opening, 0 on closing, with 2 and 3 set by their own methods.
 */
#include "missions/car_transporter_two_controller.h"

#include "platform/core/scene_object.h"

namespace hh {

void CarTransporterTwoController::OpenDoors() {
    fire("OpenDoor");
    if (SceneObject* b = openDoorButton.get()) b->setActive(false);
    showTracks(1);
}

void CarTransporterTwoController::CloseDoors() {
    fire("CloseDoor");
    if (SceneObject* b = closeDoorButton.get()) b->setActive(false);
    showTracks(0);
}

void CarTransporterTwoController::ShowTracksTwo() { showTracks(2); }

void CarTransporterTwoController::ShowTracksThree() { showTracks(3); }

} // namespace hh
