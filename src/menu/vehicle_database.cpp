/*
 * Tracks which garage vehicle is in view and which may be shown. Stepping and narrowing the offer
 * both pass over vehicles not on offer and finish in GoToVehicle, which sets the index and aims
 * the camera.
 */
#include "menu/vehicle_database.h"

#include "platform/cameras/virtual_camera.h"
#include "platform/core/scene_object.h"

#include <algorithm>

namespace hh {

const VehicleProps* VehicleDatabase::at(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return &allVehicles[static_cast<size_t>(index)];
}

bool VehicleDatabase::offered(int index) const {
    if (index < 0 || index >= count()) return false;
    return m_offered.empty() || std::find(m_offered.begin(), m_offered.end(), index) != m_offered.end();
}

void VehicleDatabase::offerOnly(const std::vector<int>& indices) {
    m_offered.clear();
    for (int i : indices)
        if (i >= 0 && i < count()) m_offered.push_back(i);
    if (offered(counter)) return;
    for (int i = 0; i < count(); ++i) {
        if (offered(i)) {
            GoToVehicle(i);
            return;
        }
    }
}

void VehicleDatabase::step(int direction) {
    if (allVehicles.empty()) return;
    int i = counter;
    for (int n = 0; n < count(); ++n) {
        // Adding count() keeps the remainder from going negative: with 5 vehicles, a step back
        // from 0 gives (0 - 1 + 5) % 5 = 4. After count() steps the search is back at its start,
        // so it ends even when no other vehicle is on offer.
        i = (i + direction + count()) % count();
        if (offered(i)) break;
    }
    GoToVehicle(i);
}

void VehicleDatabase::NextVehicle() { step(1); }

void VehicleDatabase::PreviousVehicle() { step(-1); }

void VehicleDatabase::GoToVehicle(int number) {
    // The index moves even when the entry has no model or no camera is set; only the aiming is
    // skipped.
    counter = number;
    const VehicleProps* v = at(number);
    VirtualCamera* cam = virtCam.get();
    if (!v || !cam || !v->VehicleObject) return;
    Transform& model = v->VehicleObject->transform();
    cam->lookAt = &model;
    cam->follow = &model;
}

} // namespace hh
