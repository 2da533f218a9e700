/*
 * Keeps score, combo, health and message labels for the drive. Overtakes and warnings both go
 * through play, which shows a label and starts its countdown, and update hides it again and lets
 * the combo lapse. Health loss leads to checkHealt, which ends the run; after that, overtakes and
 * damage are ignored until a scene is loaded again.
 */
#include "infinite/ui_manager.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "progress/game_types.h"
#include "progress/prefs_manager.h"

namespace hh {

UIManager* UIManager::instance = nullptr;

namespace {
constexpr const char* kHighestScore = "HighestScore";
constexpr float kFlashSeconds = 1.5f;
} // namespace

int UIManager::highestScore() { return PrefsManager::store().getInt(kHighestScore, 0); }

void UIManager::awake() { instance = this; }

void UIManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void UIManager::start() {
    engine().time().setTimeScale(1.0f);
    m_score = 0;
    for (const Ref<SceneObject>* l : {&trafficViolation, &overTakePointsTextRight, &overTakePointsTextLeft})
        if (SceneObject* o = l->get()) o->setActive(false);
}

float UIManager::health() const {
    const Slider* s = healthBar.get();
    // A missing bar reads as 0 here, yet checkHealt does not treat it as game over.
    return s ? s->value() : 0.0f;
}

UIManager::Flash& UIManager::flashOf(const Ref<SceneObject>& label) {
    // Labels are told apart by address, so callers must pass the member itself; a copy of the Ref
    // would select the violation flash.
    if (&label == &overTakePointsTextRight) return m_right;
    if (&label == &overTakePointsTextLeft) return m_left;
    return m_violation;
}

const std::string& UIManager::lastAnimation(const Ref<SceneObject>& label) const {
    // The cast lets one lookup serve both uses; nothing is modified here.
    return const_cast<UIManager*>(this)->flashOf(label).animation;
}

void UIManager::play(const Ref<SceneObject>& label, const std::string& text, const std::string& animation) {
    Flash& f = flashOf(label);
    f.animation = animation;
    // Showing a label again restarts its full time, so quick repeats keep it visible.
    f.left = kFlashSeconds;
    SceneObject* o = label.get();
    if (!o) return;
    o->setActive(true);
    if (Text* t = o->getComponentInChildren<Text>(true)) t->text = text;
}

void UIManager::overtake(const Ref<SceneObject>& label, const char* animation) {
    if (m_gameOver) return;
    // The multiplier rises after scoring: three overtakes in one combo give 100, 200 and 300, 600
    // in total.
    const int points = m_overTakePointsMultiplyer * 100;
    play(label, std::to_string(points), animation);
    ++m_overtakes;
    AddScore(points);
    // Each overtake restarts the 2 s window instead of adding to it.
    m_timeRemaining = 2.0f;
    m_timerIsRunning = true;
    ++m_overTakePointsMultiplyer;
}

void UIManager::showOverTakePointsRight() { overtake(overTakePointsTextRight, "MsgAnimation"); }
void UIManager::showOverTakePointsLeft() { overtake(overTakePointsTextLeft, "MsgAnimation1"); }

void UIManager::AddScore(int scoreToAdd) {
    m_score += scoreToAdd;
    if (Text* t = ScoreText.get()) t->text = "Score: " + std::to_string(m_score);
}

void UIManager::showViolationMessage(const std::string& msg) {
    // The match at position 0 tests for a prefix, so "Warning!" is shown but not counted as a
    // violation.
    if (msg.rfind("Traffic Signal Violation", 0) == 0) ++m_violations;
    play(trafficViolation, msg, "ViolationMsg");
}

void UIManager::decreaseHealth(float valueToDecrease, float waitTime) {
    // Further hits within waitTime of a counted one cost nothing, so one crash with several
    // contacts is charged once.
    if (m_letWaitDecreaseHealth || m_gameOver) return;
    m_letWaitDecreaseHealth = true;
    if (Slider* s = healthBar.get()) s->setValue(s->value() - valueToDecrease);
    showViolationMessage("Warning!");
    // Has to follow the slider change, as it judges the new value.
    checkHealt();
    startRoutine(unblockAfter(waitTime));
}

Routine UIManager::unblockAfter(float seconds) {
    co_await waitForSeconds(seconds);
    m_letWaitDecreaseHealth = false;
}

void UIManager::checkHealt() {
    const Slider* s = healthBar.get();
    // The flag lets the ending run once, and without a health bar the game does not end.
    if (m_gameOver || !s || s->value() > 0.0f) return;
    m_gameOver = true;
    // Saved before the panel text is built, so a new record already appears as the highest score.
    if (highestScore() < m_score) PrefsManager::store().setInt(kHighestScore, m_score);
    if (Text* t = GameOverScoreText.get()) t->text = "Score: " + std::to_string(m_score);
    if (Text* t = GameOverHigestScoreText.get()) t->text = "Highest Score: " + std::to_string(highestScore());
    if (SceneObject* p = GameOvePanel.get()) p->setActive(true);
    engine().time().setTimeScale(0.0f);
}

void UIManager::restart() {
    // Lifts the freeze set by checkHealt before the scene is loaded again.
    engine().time().setTimeScale(1.0f);
    engine().scenes().loadSceneAsync(sceneObject().scene().buildIndex());
}

void UIManager::GoToMainMenu() {
    engine().time().setTimeScale(1.0f);
    engine().scenes().loadSceneAsync(MTS::MAINMENU_INDEX);
}

void UIManager::update() {
    const float dt = engine().time().deltaTime();
    // The combo runs on scaled time, so it stands still while the game is frozen. It lapses on the
    // first update that finds the time already used up.
    if (m_timerIsRunning) {
        if (m_timeRemaining > 0.0f) m_timeRemaining -= dt;
        else {
            m_timeRemaining = 0.0f;
            m_overTakePointsMultiplyer = 1;
            m_timerIsRunning = false;
        }
    }
    for (auto [label, flash] : {std::pair{&trafficViolation, &m_violation}, std::pair{&overTakePointsTextRight, &m_right},
                                std::pair{&overTakePointsTextLeft, &m_left}}) {
        // Zero or less marks a label that is not showing.
        if (flash->left <= 0.0f) continue;
        // Real time is used so that the last message still disappears after game over has set the
        // time scale to 0.
        flash->left -= engine().time().unscaledDeltaTime();
        if (flash->left <= 0.0f)
            if (SceneObject* o = label->get()) o->setActive(false);
    }
}

} // namespace hh
