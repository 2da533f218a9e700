// Scene 6, the zig-zag mode: a timed slalom through gates on the open parking lot. Every gate must
// be driven through in order; the best time is kept in "ZigZagBestTime".
#pragma once

#include "scenes/extra_mode.h"

#include <optional>
#include <vector>

namespace hh {

struct GameContent;

class ZigZagMode : public ExtraModeController {
public:
    struct Gate {
        Vec3 center{0.0f};
        float halfWidth = 4.5f;
    };
    std::vector<Gate> gates;
    /// The run fails when it takes longer.
    float timeLimit = 150.0f;
    /// The object that floats over the next gate.
    Ref<Transform> nextGateMarker;

    int nextGate() const { return m_next; }
    /// The stored best time, or nothing when no run has been cleared yet.
    static std::optional<float> bestTime();

protected:
    void begin() override;
    void play() override;

private:
    void showProgress();
    int m_next = 0;
    Vec3 m_last{0.0f};
    bool m_haveLast = false;
};

void buildZigZagScene(Scene& scene, const GameContent& content);

} // namespace hh
