// A level's time of day as the player sees it: the evening level under a low, dim sun with the street
// lamps lit, the others in daylight with the lamps off.
#include "fixtures/game_fixture.h"

#include "platform/cameras/camera.h"
#include "platform/render/light.h"
#include "scenes/time_of_day.h"

#include <gtest/gtest.h>

namespace hh::test {
namespace {

class TimeOfDayTest : public GameTest {};

int levelNamed(const GameContent& content, const std::string& name) {
    for (size_t i = 0; i < content.levels.size(); ++i)
        if (content.levels[i].name == name) return static_cast<int>(i);
    return -1;
}

TEST_F(TimeOfDayTest, TheEveningLevelIsPlayedAtDuskWithTheStreetLampsLitAndADayLevelIsNot) {
    struct Case {
        const char* level;
        bool evening;
    };
    // The day level comes second: it must not keep the dusk of the level played before it.
    for (const Case c : {Case{"Evening Shift", true}, Case{"Ring Road", false}}) {
        SCOPED_TRACE(c.level);
        const int index = levelNamed(content, c.level);
        ASSERT_GE(index, 0);
        EXPECT_EQ(content.levels[static_cast<size_t>(index)].evening, c.evening);
        playLevel(index);
        runUntilPlaying();
        runSeconds(0.6); // the lamps look at the sky twice a second

        const Light* sun = nullptr;
        for (const Light* l : engine->findObjectsOfType<Light>())
            if (l->type == LightType::Directional) sun = l;
        ASSERT_NE(sun, nullptr);
        if (c.evening) EXPECT_LT(sun->intensity, 0.6f);
        else EXPECT_GT(sun->intensity, 1.0f);
        const SceneObject* camera = engine->findObject("MainCamera");
        ASSERT_NE(camera, nullptr);
        const float sky = camera->getComponent<Camera>()->backgroundColor.z;
        if (c.evening) EXPECT_LT(sky, 0.6f) << "a dusk sky";
        else EXPECT_GT(sky, 0.85f) << "a blue day sky";

        const auto* dusk = engine->findObjectOfType<DuskSwitch>();
        ASSERT_NE(dusk, nullptr) << "the town is loaded for both";
        ASSERT_FALSE(dusk->lamps.empty());
        int lit = 0;
        for (const Ref<Light>& l : dusk->lamps)
            if (l && l->isActiveAndEnabled()) ++lit;
        if (c.evening) EXPECT_EQ(lit, static_cast<int>(dusk->lamps.size()));
        else EXPECT_EQ(lit, 0);
    }
}

} // namespace
} // namespace hh::test
