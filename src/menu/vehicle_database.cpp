#include "menu/vehicle_database.h"

#include "platform/cameras/virtual_camera.h"
#include "platform/core/scene_object.h"

namespace hh {

const VehicleProps* VehicleDatabase::at(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return &allVehicles[static_cast<size_t>(index)];
}

void VehicleDatabase::NextVehicle() {
    if (allVehicles.empty()) return;
    GoToVehicle(counter + 1 == count() ? 0 : counter + 1);
}

void VehicleDatabase::PreviousVehicle() {
    if (allVehicles.empty()) return;
    GoToVehicle(counter == 0 ? count() - 1 : counter - 1);
}

void VehicleDatabase::GoToVehicle(int number) {
    counter = number;
    const VehicleProps* v = at(number);
    VirtualCamera* cam = virtCam.get();
    if (!v || !cam || !v->VehicleObject) return;
    Transform& model = v->VehicleObject->transform();
    cam->lookAt = &model;
    cam->follow = &model;
}

} // namespace hh
