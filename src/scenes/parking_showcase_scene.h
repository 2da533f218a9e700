// Scene 8, the parking-mode showcase: the camera circles each parking course in turn with one of the
// player's own vehicles parked in its bay, then the game goes back to the menu.
#pragma once

#include "scenes/extra_mode.h"

#include <vector>

namespace hh {

class VirtualCamera;
struct GameContent;

class ParkingShowcase : public ExtraModeController {
public:
    struct Course {
        Ref<SceneObject> root;
        Ref<Transform> focus;
    };
    std::vector<Course> courses;
    Ref<VirtualCamera> showcaseCamera;
    float secondsPerCourse = 4.0f;

    int shown() const { return m_index; }
    /// Bound to the Next button: on to the following course (after the last, the menu).
    void NextCourse();

protected:
    void begin() override;
    void play() override;

private:
    void showCourse(int index);
    int m_index = -1;
    double m_shownAt = 0.0;
};

void buildParkingShowcaseScene(Scene& scene, const GameContent& content);

} // namespace hh
