// Device: what the game may ask of the machine it runs on (memory, screen and orientation, quality
// settings, network, the browser, other installed applications). One per run, plugged into the engine.
#pragma once

#include "platform/core/engine.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hh {

enum class ScreenOrientation { LandscapeLeft, Portrait };

/// Which shadows the renderer casts (at quality level 0 there are none whatever this says).
enum class ShadowQuality { Disable, HardOnly, All };

class Device : public EngineSystem {
public:
    static constexpr int kQualityLevels = 3; // 0 lowest, 1, 2

    explicit Device(Log& log);
    ~Device() override;

    /// Physical memory in MB, from the system unless a test or the command line pretends otherwise.
    int systemMemorySize() const;
    void overrideSystemMemorySize(std::optional<int> megabytes) { m_memoryOverride = megabytes; }

    // Screen size in pixels as the game sees it. A window host writes its drawable size here; a
    // headless run keeps the default of a 1280x720 phone held sideways.
    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }
    void setScreenSize(int width, int height);

    ScreenOrientation orientation() const { return m_orientation; }
    /// Turning the phone swaps the screen's sides; a window host then reshapes its window to match.
    void setOrientation(ScreenOrientation orientation);

    int qualityLevel() const { return m_qualityLevel; }
    void setQualityLevel(int level);
    ShadowQuality shadows() const { return m_shadows; }
    void setShadows(ShadowQuality shadows) { m_shadows = shadows; }
    /// 0 presents frames as soon as they are drawn; n waits for n display refreshes per frame.
    int vSyncCount() const { return m_vSyncCount; }
    void setVSyncCount(int count);

    /// The game is offline-first: this only says whether to offer what needs the network (rewarded
    /// ads, remote values). It defaults to reachable because the house ads and their rewards are
    /// served from the game itself and must work on a machine with no network at all.
    bool isReachable() const { return m_reachable; }
    void setReachable(bool reachable) { m_reachable = reachable; }

    /// Opens an http or https address in the system browser, without waiting for it. Any other
    /// address is logged and ignored. Returns whether a browser was started.
    bool openUrl(const std::string& address);
    /// The program started with the address as its only argument (tests point it elsewhere).
    void setBrowserCommand(std::string program) { m_browserCommand = std::move(program); }

    /// Whether an application of this identifier is installed: a desktop entry "<id>.desktop" in the
    /// XDG application folders, or an executable of that name on PATH. Any failure answers false,
    /// with the reason in `failure` when asked for; it never throws.
    bool isAppInstalled(const std::string& packageId, std::string* failure = nullptr) const noexcept;

    /// Collects browsers that have finished, so that none is left as a zombie.
    void endOfFrame() override { reapChildren(); }

private:
    void reapChildren();

    Log& m_log;
    std::optional<int> m_memoryOverride;
    int m_screenWidth = 1280;
    int m_screenHeight = 720;
    ScreenOrientation m_orientation = ScreenOrientation::LandscapeLeft;
    int m_qualityLevel = 1;
    ShadowQuality m_shadows = ShadowQuality::HardOnly;
    int m_vSyncCount = 1;
    bool m_reachable = true;
    std::string m_browserCommand = "xdg-open";
    std::vector<pid_t> m_children;
};

} // namespace hh
