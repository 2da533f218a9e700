#include "platform/app/headless_host.h"

#include "platform/core/engine.h"

namespace hh {

HeadlessRun HeadlessHost::run(double gameSeconds, double realSeconds, const std::function<bool()>& stop) {
    HeadlessRun result;
    const double startGame = m_engine.time().time();
    // Half a frame of slack so that S seconds are S * 60 frames, not one more for rounding.
    const double halfFrame = kFrameSeconds * 0.5;
    while (m_engine.time().time() - startGame + halfFrame < gameSeconds &&
           result.realSeconds + halfFrame < realSeconds) {
        m_engine.runFrame(kFrameSeconds);
        ++result.frames;
        result.realSeconds += kFrameSeconds;
        if (m_engine.quitRequested() || (stop && stop())) {
            result.stoppedEarly = true;
            break;
        }
    }
    result.gameSeconds = m_engine.time().time() - startGame;
    return result;
}

} // namespace hh
