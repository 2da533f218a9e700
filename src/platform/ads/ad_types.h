// What the ads SDK is told and tells back: ad sizes and places on the screen, the request sent with a
// load, the reward of a rewarded video, whether loads fill, and the house ads the game hands it to show.
#pragma once

#include "platform/core/math.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hh {

/// Ad sizes in density-independent points (dp). The screen counts `kScreenHeightDp` dp from top to
/// bottom, so an ad keeps its share of the screen on any window (a 300 x 250 rectangle leaves the
/// buttons of a dialogue beside it free).
struct AdSize {
    enum class Kind { Banner, MediumRectangle, SmartBanner, AnchoredAdaptive };
    static constexpr float kScreenHeightDp = 720.0f;

    Kind kind = Kind::Banner;
    /// 0 for the full width of the screen.
    float widthDp = 320.0f;
    float heightDp = 50.0f;

    static AdSize Banner() { return {Kind::Banner, 320.0f, 50.0f}; }
    static AdSize MediumRectangle() { return {Kind::MediumRectangle, 300.0f, 250.0f}; }
    static AdSize SmartBanner() { return {Kind::SmartBanner, 0.0f, 50.0f}; }
    /// The anchored adaptive banner for a width: the full width, a height between 50 and 90 dp.
    static AdSize anchoredAdaptive(float widthDp);
    /// Pixels per dp on a screen this many pixels high.
    static float pixelsPerDp(float screenHeightPixels) { return screenHeightPixels / kScreenHeightDp; }
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

enum class AdGender { Unknown, Male, Female };

/// Sent with every load. Built with AdRequest::Builder, as the SDK's own request builder is.
struct AdRequest {
    std::vector<std::string> testDevices;
    std::vector<std::string> keywords;
    AdGender gender = AdGender::Unknown;
    /// Year, month, day.
    std::optional<std::array<int, 3>> birthday;
    std::optional<bool> childDirected;
    std::map<std::string, std::string> extras;

    class Builder;
};

class AdRequest::Builder {
public:
    Builder& addTestDevice(std::string id) { m_r.testDevices.push_back(std::move(id)); return *this; }
    Builder& addKeyword(std::string word) { m_r.keywords.push_back(std::move(word)); return *this; }
    Builder& setGender(AdGender g) { m_r.gender = g; return *this; }
    Builder& setBirthday(int year, int month, int day) { m_r.birthday = std::array<int, 3>{year, month, day}; return *this; }
    Builder& tagForChildDirectedTreatment(bool on) { m_r.childDirected = on; return *this; }
    Builder& addExtra(std::string key, std::string value) { m_r.extras[std::move(key)] = std::move(value); return *this; }
    AdRequest build() const { return m_r; }

private:
    AdRequest m_r;
};

struct AdReward {
    double amount = 0.0;
    std::string type;
};

/// How loads end: filled after a short wait, not filled (a failure with a message), or filled after a
/// long wait. Chosen by the program's `--ads` option; tests set it per ad unit.
enum class AdFill { Fill, NoFill, Slow };

/// One of the game's own promotions.
struct HouseAd {
    std::string headline;
    std::string body;
    /// The button-like badge of the ad ("Play now").
    std::string action;
    /// A sprite the interface draws as the ad's picture.
    std::string sprite;
    Vec4 color{0.2f, 0.4f, 0.8f, 1.0f};
};

} // namespace hh
