/*
 * Reads remote configuration text into the game's value assets. Awake claims the single instance
 * slot in the engine's run state, start subscribes that instance to update notices, and each
 * notice runs RefreshValues, which goes through strings, integers, reals and booleans in turn.
 * Numbers pass a syntax check, a size check, a sign check and an optional range check, and one
 * that fails leaves its asset as it was. Two of the numbers are then copied to the preference
 * store before the event is raised.
 */
#include "ads/remote_config_controller.h"

#include "platform/analytics/analytics_sdk.h"
#include "platform/prefs/preference_store.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace hh {

namespace {

struct RemoteConfigState {
    Ref<RemoteConfigController> instance;
};

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // Blank text gives an empty string; without this return, substr would throw for a start at
    // npos.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Digits with an optional sign, and for a real number an optional fraction and decimal exponent:
/// what a person types. "inf", "nan", hexadecimal and blanks inside are not numbers of this game.
bool isPlainDecimal(std::string_view t, bool whole) {
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < t.size() && isDigit(t[i])) ++i;
        return i - from;
    };
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "+" fail.
    size_t mantissa = digits();
    if (!whole && i < t.size() && t[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (!whole && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Leftover characters refuse the text: "12abc" stops at index 2 of 5, and "1.5" read as a
    // whole number stops at the point.
    return i == t.size();
}

enum class Parsed { Number, NotANumber, TooLarge };

/// A plain decimal number as a double (from_chars: the same in every locale).
Parsed parseNumber(const std::string& text, bool whole, double& out) {
    const std::string t = trimmed(text);
    if (!isPlainDecimal(t, whole)) return Parsed::NotANumber;
    // from_chars takes a leading minus but not a plus, so the plus is stepped over. t[0] exists
    // because isPlainDecimal has already refused empty text.
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    const char* last = t.data() + t.size();
    if (whole) {
        std::int64_t n = 0;
        const auto [ptr, ec] = std::from_chars(first, last, n);
        if (ec == std::errc::result_out_of_range) return Parsed::TooLarge;
        if (ec != std::errc() || ptr != last) return Parsed::NotANumber;
        // 3000000000 fits 64 bits but not 32, so it is stopped here; RefreshValues relies on this
        // when it casts to std::int32_t.
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) return Parsed::TooLarge;
        out = static_cast<double>(n);
        return Parsed::Number;
    }
    const auto [ptr, ec] = std::from_chars(first, last, out);
    if (ec == std::errc::result_out_of_range) return Parsed::TooLarge;
    if (ec != std::errc() || ptr != last) return Parsed::NotANumber;
    // 1e39 is a finite double yet above the largest float, about 3.4e38, and must not reach the
    // cast to float in RefreshValues.
    if (!std::isfinite(out) || std::abs(out) > static_cast<double>(std::numeric_limits<float>::max())) return Parsed::TooLarge;
    return Parsed::Number;
}

bool parseBool(const std::string& text, bool& out) {
    std::string t = trimmed(text);
    // tolower needs a value in the unsigned char range; passing a negative char would be undefined
    // behaviour.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The return value says whether the text was readable; the boolean itself goes to out.
    if (t == "true") return out = true, true;
    if (t == "false") return out = false, true;
    return false;
}

} // namespace

RemoteConfigController* RemoteConfigController::Instance() {
    return Engine::current().runState<RemoteConfigState>().instance.get();
}

void RemoteConfigController::awake() {
    auto& state = engine().runState<RemoteConfigState>();
    if (RemoteConfigController* older = state.instance.get(); older && older != this) {
        // The newcomer takes over from an earlier instance, whose whole scene object goes, not
        // just the component.
        engine().destroyImmediate(older->sceneObject());
    }
    state.instance = this;
    if (!transform().parent()) engine().scenes().dontDestroyOnLoad(sceneObject());
}

void RemoteConfigController::start() {
    AnalyticsSdk* sdk = engine().findSystem<AnalyticsSdk>();
    RemoteConfigController* current = Instance();
    if (!sdk || !current) return;
    Ref<RemoteConfigController> ref(current);
    // The callback holds a Ref and not a bare pointer, so a notice that comes after the controller
    // is gone does nothing.
    current->m_subscription = sdk->subscribeRemoteConfigUpdated([ref] {
        if (RemoteConfigController* c = ref.get()) c->RefreshValues();
    });
}

void RemoteConfigController::onDestroy() {
    if (m_subscription) {
        if (AnalyticsSdk* sdk = engine().findSystem<AnalyticsSdk>()) sdk->unsubscribe(m_subscription);
        m_subscription = 0;
    }
}

void RemoteConfigController::RefreshValues() {
    AnalyticsSdk* sdk = engine().findSystem<AnalyticsSdk>();
    if (!sdk) return;
    Log& log = engine().log();
    const auto unparsed = [&](const std::string& key, const std::string& value, const char* type) {
        log.warnf("Remote configuration: '{}' = '{}' is not {}; the value is kept", key, value, type);
    };
    // A number that reads but makes no sense for its key (a price multiple of 1e10) is refused as well:
    // one bad entry on the server must not overflow prices or cash.
    const auto readNumber = [&](const std::string& key, const std::string& text, bool whole, double& out) {
        switch (parseNumber(text, whole, out)) {
        case Parsed::NotANumber:
            unparsed(key, text, whole ? "a whole number" : "a plain decimal number");
            return false;
        case Parsed::TooLarge:
            log.warnf("Remote configuration: '{}' = '{}' is too large; the value is kept", key, text);
            return false;
        case Parsed::Number: break;
        }
        // Zero and below are how the server leaves a value alone.
        if (out <= 0.0) return false;
        // Both bounds are allowed, and a key without an entry has no limit here. With 1 to 5 set,
        // "7.5" is logged and refused while "5" passes.
        const auto range = valueRanges.find(key);
        if (range != valueRanges.end() && (out < range->second.min || out > range->second.max)) {
            log.warnf("Remote configuration: '{}' = '{}' is outside {} to {}; the value is kept", key, text, range->second.min,
                      range->second.max);
            return false;
        }
        return true;
    };
    for (const auto& r : stringValuesRC) {
        if (StringValue* v = r.get()) v->SetValue(sdk->remoteValue(v->name, v->GetValue()));
    }
    for (const auto& r : intValuesRC) {
        IntValue* v = r.get();
        if (!v) continue;
        const std::string text = sdk->remoteValue(v->name, std::to_string(v->GetValue()));
        double parsed = 0.0;
        if (readNumber(v->name, text, true, parsed)) v->SetValue(static_cast<std::int32_t>(parsed));
    }
    for (const auto& r : floatValuesRC) {
        FloatValue* v = r.get();
        if (!v) continue;
        const std::string text = sdk->remoteValue(v->name, std::to_string(v->GetValue()));
        double parsed = 0.0;
        if (readNumber(v->name, text, false, parsed)) v->SetValue(static_cast<float>(parsed));
    }
    for (const auto& r : boolValuesRC) {
        BoolValue* v = r.get();
        if (!v) continue;
        const std::string text = sdk->remoteValue(v->name, v->GetValue() ? "True" : "False");
        // Unlike zero for a number, False is a real value here and is stored.
        bool parsed = false;
        if (!parseBool(text, parsed)) unparsed(v->name, text, "True or False");
        else v->SetValue(parsed);
    }
    // The garage reads the price multiple, and the reward label its amount, from the preference store.
    if (PreferenceStore* prefs = engine().findSystem<PreferenceStore>()) {
        // Copied after the loops above, so the store gets the accepted value, or the kept one
        // where the remote text was refused.
        for (const auto& r : floatValuesRC) {
            if (r && r->name == "PriceMultiple") prefs->setFloat("PriceMultiple", r->GetValue());
        }
        for (const auto& r : intValuesRC) {
            if (r && r->name == "RewardedAdMultiple") prefs->setInt("RewardedAdMultiple", r->GetValue());
        }
    }
    // Raised last, so that listeners find the assets and the preferences already written.
    if (GameEvent* e = onRemoteConfigDownload.get()) e->Raise();
}

} // namespace hh
