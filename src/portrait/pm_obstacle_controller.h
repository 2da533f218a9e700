// PMObstacleController: an obstacle of a portrait course; the first touch of the player costs a heart,
// later touches nothing.
#pragma once

#include "platform/core/component.h"
#include "platform/render/material.h"

#include <string>

namespace hh {

class PMObstacleController : public Component {
public:
    /// Template of the effect made where the obstacle was hit.
    std::string hitObject;
    /// Shown on the obstacle once it has been hit.
    Ref<Material> hitMat;
    bool hasAlreadyHit = false;

    void onCollisionEnter(const Collision& collision) override;
};

} // namespace hh
