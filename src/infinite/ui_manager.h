// UIManager: the highway's score and health. Overtakes score 100 times a combo that grows while they
// come less than 2 s apart, shown on the side of the overtake; violations and warnings flash a
// message; the health bar running out opens the game-over panel once, keeps the best score and
// freezes the game until a button leaves.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>

namespace hh {

class SceneObject;
class Slider;
class Text;

class UIManager : public Component {
public:
    static UIManager* instance;

    Ref<SceneObject> trafficViolation, overTakePointsTextRight, overTakePointsTextLeft;
    Ref<Text> ScoreText, GameOverScoreText, GameOverHigestScoreText;
    Ref<Slider> healthBar;
    Ref<SceneObject> GameOvePanel;
    /// Health a crash into a traffic car costs (the scene sets it).
    float crashHealthLoss = 20.0f;

    void showOverTakePointsRight();
    void showOverTakePointsLeft();
    void AddScore(int scoreToAdd);
    void showViolationMessage(const std::string& msg);
    void decreaseHealth(float valueToDecrease, float waitTime);
    void checkHealt();
    void restart();
    void GoToMainMenu();

    int score() const { return m_score; }
    int overtakes() const { return m_overtakes; }
    int violations() const { return m_violations; }
    bool gameOver() const { return m_gameOver; }
    float health() const;
    /// The animation a label played last ("" before any), and whether it still shows.
    const std::string& lastAnimation(const Ref<SceneObject>& label) const;
    static int highestScore();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    struct Flash {
        std::string animation;
        float left = 0.0f;
    };
    Flash& flashOf(const Ref<SceneObject>& label);
    void play(const Ref<SceneObject>& label, const std::string& text, const std::string& animation);
    void overtake(const Ref<SceneObject>& label, const char* animation);
    Routine unblockAfter(float seconds);

    bool m_letWaitDecreaseHealth = false;
    float m_timeRemaining = 2.0f;
    bool m_timerIsRunning = false;
    int m_overTakePointsMultiplyer = 1;
    int m_score = 0;
    int m_overtakes = 0;
    int m_violations = 0;
    bool m_gameOver = false;
    Flash m_violation, m_right, m_left;
};

} // namespace hh
