// The ad manager as the scenes hold it, its ad units and targeting from the configuration, and the
// house ads the ads SDK shows: the game's modes, its vehicles and a "rate the game" card.
#pragma once

namespace hh {

class AdsCallerManager;
class Camera;
class Scene;
struct GameContent;

/// The ad manager of a scene. The first one of the run survives every load; a later copy removes itself.
AdsCallerManager& buildAdsManager(Scene& scene, const GameContent& content);
/// Makes `camera` give the standard banner room while it shows.
void addBannerCamera(Camera& camera);

} // namespace hh
