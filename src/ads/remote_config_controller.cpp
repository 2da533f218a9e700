#include "ads/remote_config_controller.h"

#include "platform/analytics/analytics_sdk.h"
#include "platform/prefs/preference_store.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace hh {

namespace {

struct RemoteConfigState {
    Ref<RemoteConfigController> instance;
};

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool parseInt(const std::string& text, std::int32_t& out) {
    const std::string t = trimmed(text);
    const char* first = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), out);
    return ec == std::errc() && ptr == t.data() + t.size() && !t.empty();
}

bool parseFloat(const std::string& text, float& out) {
    const std::string t = trimmed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    out = std::strtof(t.c_str(), &end);
    return end == t.c_str() + t.size();
}

bool parseBool(const std::string& text, bool& out) {
    std::string t = trimmed(text);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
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
    for (const auto& r : stringValuesRC) {
        if (StringValue* v = r.get()) v->SetValue(sdk->remoteValue(v->name, v->GetValue()));
    }
    for (const auto& r : intValuesRC) {
        IntValue* v = r.get();
        if (!v) continue;
        const std::string text = sdk->remoteValue(v->name, std::to_string(v->GetValue()));
        std::int32_t parsed = 0;
        if (!parseInt(text, parsed)) unparsed(v->name, text, "a whole number");
        else if (parsed > 0) v->SetValue(parsed);
    }
    for (const auto& r : floatValuesRC) {
        FloatValue* v = r.get();
        if (!v) continue;
        const std::string text = sdk->remoteValue(v->name, std::to_string(v->GetValue()));
        float parsed = 0.0f;
        if (!parseFloat(text, parsed)) unparsed(v->name, text, "a number");
        else if (parsed > 0.0f) v->SetValue(parsed);
    }
    for (const auto& r : boolValuesRC) {
        BoolValue* v = r.get();
        if (!v) continue;
        const std::string text = sdk->remoteValue(v->name, v->GetValue() ? "True" : "False");
        bool parsed = false;
        if (!parseBool(text, parsed)) unparsed(v->name, text, "True or False");
        else v->SetValue(parsed);
    }
    // The garage reads the price multiple, and the reward label its amount, from the preference store.
    if (PreferenceStore* prefs = engine().findSystem<PreferenceStore>()) {
        for (const auto& r : floatValuesRC) {
            if (r && r->name == "PriceMultiple") prefs->setFloat("PriceMultiple", r->GetValue());
        }
        for (const auto& r : intValuesRC) {
            if (r && r->name == "RewardedAdMultiple") prefs->setInt("RewardedAdMultiple", r->GetValue());
        }
    }
    if (GameEvent* e = onRemoteConfigDownload.get()) e->Raise();
}

} // namespace hh
