// The light of a level's time of day: a high white sun by day; at dusk a low orange sun, a darker
// sky and the street lamps lit.
#pragma once

#include "platform/core/component.h"
#include "platform/render/light.h"

#include <vector>

namespace hh {

class Engine;
class Scene;

/// The sun of a daytime scene ("Sun"): a high white directional light casting shadows.
Light& buildDaySun(Scene& scene);

/// Sets the gameplay scene's sun ("Sun") and main camera ("MainCamera") for day or dusk.
void applyTimeOfDay(Engine& engine, bool evening);

/// Whether a sun this low or dim calls for lamps (no sun at all does not).
bool lampsWanted(const Light* sun);

/// On the street lamps' root: switches their lights on while the sun is low or dark, checked twice
/// a second (the lamps may be built before or after the level that sets the light).
class DuskSwitch : public Component {
public:
    std::vector<Ref<Light>> lamps;
    void update() override;

private:
    double m_nextCheck = 0.0;
    Ref<Light> m_sun; // found once: a search walks every object
};

} // namespace hh
