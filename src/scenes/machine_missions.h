// The forklift and crane levels: the machine, its loads and markers, its operation panel and the wiring
// that starts the operation once play begins, counts each load set down and hands the controls back
// when the last one is placed.
#pragma once

#include "scenes/content.h"
#include "scenes/ui_kit.h"

namespace hh {

class EventTriggButton;
class Level;
class LineRendererArrow;
class Scene;
class SceneObject;
class Transform;

void buildForkliftMission(Scene& s, const LevelEntry& entry, Level& level, SceneObject& levelObject);
void buildCraneMission(Scene& s, const LevelEntry& entry, Level& level, SceneObject& levelObject);

/// A guide line object: a thin glowing bar drawn from a claw to its target.
LineRendererArrow& buildGuideLine(Scene& s, SceneObject& parent, Transform& claw);
class MissionProgress;
class Text;
/// The panel's count of loads set down ("Pallets 1/3"), kept up to date by `countPlaced`.
Text& loadCounter(Scene& s, SceneObject& canvas, const std::string& what, int total);
void countPlaced(const Ref<Text>& counter, const Ref<MissionProgress>& progress, const std::string& what);
/// A hold-down button of a machine's panel, worked by the player's action too.
EventTriggButton& machineButton(Scene& s, SceneObject& canvas, const std::string& name, const std::string& label,
                                const UiPlace& at, const char* action);

} // namespace hh
