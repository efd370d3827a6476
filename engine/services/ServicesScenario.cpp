// Scenario device keys and steps for the two services.
//
//   "device": {
//     "remoteSettings": {"origin": "remote", "values": {"donors": "Ana|Bo|Cy"}},
//     "ads": {"seed": 3, "rewardedSeconds": 2, "units": {"house-test-interstitial": {"fillRate": 0}}}
//   }
//   {"step": "adClose"}   the close button of the advert covering the screen
//   {"step": "adSkip"}    ends a rewarded video before its reward
//   {"step": "adTap"}     taps the advert covering the screen, or with
//                         "banner": "top" / "bottom" the banner there
#include "engine/core/World.h"
#include "engine/scene/Scenario.h"
#include "engine/services/HouseAds.h"
#include "engine/services/RemoteSettings.h"

namespace {

using Engine::Scenario::Context;

// The origin is checked and the values are parsed before the service is touched, so a refused
// entry leaves the service as it was and only fills in the error.
bool RemoteSettingsDevice(Context& run, const nlohmann::json& value, std::string& error) {
    if (!value.is_object() || !value.contains("origin") || !value["origin"].is_string()) {
        error = "needs \"origin\" (remote, cached or default) and optionally \"values\"";
        return false;
    }
    const std::string origin = value["origin"].get<std::string>();
    Engine::ConfigOrigin o;
    if (origin == "remote") o = Engine::ConfigOrigin::Remote;
    else if (origin == "cached") o = Engine::ConfigOrigin::Cached;
    else if (origin == "default") o = Engine::ConfigOrigin::Default;
    else {
        error = "\"origin\" is remote, cached or default";
        return false;
    }
    Engine::RuntimeConfig::Values values;
    // The object is turned back into text so that it goes through the same Parse, with the same
    // refusals, as a fetched document. Without "values" the map stays empty and the getters give
    // their fallbacks.
    if (value.contains("values") && !Engine::RuntimeConfig::Parse(value["values"].dump(), values, error)) return false;
    run.world.Service<Engine::RemoteSettings>().UseFixedAnswer(o, std::move(values));
    return true;
}

// Keys are applied one after another, not as a whole: an error in "units" is reported after "seed"
// and "rewardedSeconds" have already been set.
bool AdsDevice(Context& run, const nlohmann::json& value, std::string& error) {
    if (!value.is_object()) {
        error = "must be an object (\"seed\", \"rewardedSeconds\", \"units\")";
        return false;
    }
    auto& ads = run.world.Service<Engine::HouseAds::Service>();
    // Comes before the setters and the FindUnit lookups, so that the scenario's values are written
    // last and the lookups run after loading.
    ads.LoadConfig();
    if (value.contains("seed")) {
        // The JSON parser keeps 3 as an unsigned integer, but -1 as signed and 3.0 as floating
        // point, so both of those are refused.
        if (!value["seed"].is_number_unsigned()) {
            error = "\"seed\" is a whole number, 0 or more";
            return false;
        }
        ads.SetSeed(value["seed"].get<uint32_t>());
    }
    if (value.contains("rewardedSeconds")) {
        if (!value["rewardedSeconds"].is_number() || value["rewardedSeconds"].get<double>() < 0) {
            error = "\"rewardedSeconds\" is a number of seconds";
            return false;
        }
        ads.SetRewardedSeconds(value["rewardedSeconds"].get<float>());
    }
    if (value.contains("units")) {
        if (!value["units"].is_object()) {
            error = "\"units\" is an object of ad units";
            return false;
        }
        for (const auto& [name, j] : value["units"].items()) {
            const Engine::HouseAds::UnitConfig* known = ads.FindUnit(name);
            // ReadUnit works on a copy of the known unit, or on a default one for a new name. The
            // service's own entry changes only at SetUnit, so a failed read leaves that unit
            // alone.
            Engine::HouseAds::UnitConfig unit = known ? *known : Engine::HouseAds::UnitConfig{};
            if (!Engine::HouseAds::ReadUnit(j, unit, error)) {
                error = "units." + name + ": " + error;
                return false;
            }
            ads.SetUnit(name, std::move(unit));
        }
    }
    return true;
}

// A missing "banner" passes, because adTap then means the fullscreen advert. A number or null
// compares unequal to both strings and is refused without a type check.
bool CheckBanner(const nlohmann::json& step, std::string& error) {
    if (!step.contains("banner")) return true;
    if (step["banner"] == "top" || step["banner"] == "bottom") return true;
    error = "\"banner\" is \"top\" or \"bottom\"";
    return false;
}

// The lambda runs during static initialisation for its registrations; the bool just gives it a
// variable to initialise.
const bool registered = [] {
    Engine::Scenario::RegisterDeviceKey("remoteSettings", RemoteSettingsDevice);
    Engine::Scenario::RegisterDeviceKey("ads", AdsDevice);
    Engine::Scenario::RegisterStep("adClose", [](Context& run, const nlohmann::json&, std::string& error) {
        return run.world.Service<Engine::HouseAds::Service>().CloseFullscreen(error);
    });
    Engine::Scenario::RegisterStep("adSkip", [](Context& run, const nlohmann::json&, std::string& error) {
        return run.world.Service<Engine::HouseAds::Service>().SkipRewarded(error);
    });
    Engine::Scenario::RegisterStep(
        "adTap",
        [](Context& run, const nlohmann::json& step, std::string& error) {
            auto& ads = run.world.Service<Engine::HouseAds::Service>();
            if (!step.contains("banner")) return ads.TapFullscreen(error);
            // Relies on CheckBanner: here, whatever is not "top" goes to the bottom banner.
            return ads.TapBanner(step["banner"] == "top" ? Engine::HouseAds::AdPosition::Top : Engine::HouseAds::AdPosition::Bottom,
                                 error);
        },
        CheckBanner);
    return true;
}();

} // namespace
