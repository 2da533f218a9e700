#include "platform/app/headless_host.h"

#include "platform/core/engine.h"

#include <algorithm>

namespace hh {

HeadlessRun HeadlessHost::run(double gameSeconds, double realSeconds, const std::function<bool()>& stop) {
    HeadlessRun result;
    const double startGame = m_engine.time().time();
    const float dt = std::min(m_frameSeconds, m_maxFrameSeconds);
    // Half a frame of slack so that S seconds are S * 60 frames, not one more for rounding.
    const double halfStep = dt * 0.5;
    const double halfFrame = m_frameSeconds * 0.5;
    while (m_engine.time().time() - startGame + halfStep < gameSeconds && result.realSeconds + halfFrame < realSeconds) {
        m_engine.runFrame(dt);
        ++result.frames;
        result.realSeconds += m_frameSeconds;
        if (m_engine.quitRequested() || (stop && stop())) {
            result.stoppedEarly = true;
            break;
        }
    }
    result.gameSeconds = m_engine.time().time() - startGame;
    return result;
}

} // namespace hh
