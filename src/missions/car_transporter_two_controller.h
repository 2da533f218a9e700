// The enclosed car transporter: the decks of the open one behind rear doors that are opened before
// loading and closed after it; its guide tracks are always used.
#pragma once

#include "missions/car_transporter_controller.h"

namespace hh {

class CarTransporterTwoController : public TransporterLoading {
public:
    Ref<SceneObject> openDoorButton, closeDoorButton;

    void OpenDoors();
    void CloseDoors();
    void ShowTracksTwo();
    void ShowTracksThree();
};

} // namespace hh
