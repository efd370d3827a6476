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
#include "engine/scenario/Scenario.h"
#include "engine/services/HouseAds.h"
#include "engine/services/RemoteSettings.h"

namespace {

using Engine::Scenario::Context;

// Shared by the check and the device function, so both accept exactly the same input. On false, o
// and values may be unset or half filled (o is assigned before the values are parsed), so callers
// must drop them.
bool ReadRemoteSettings(const nlohmann::json& value, Engine::ConfigOrigin& o, Engine::RuntimeConfig::Values& values,
                        std::string& error) {
    // The order matters: operator[] on a const json is undefined for a missing key, so contains()
    // has to come before it.
    if (!value.is_object() || !value.contains("origin") || !value["origin"].is_string()) {
        error = "needs \"origin\" (remote, cached or default) and optionally \"values\"";
        return false;
    }
    const std::string origin = value["origin"].get<std::string>();
    if (origin == "remote") o = Engine::ConfigOrigin::Remote;
    else if (origin == "cached") o = Engine::ConfigOrigin::Cached;
    else if (origin == "default") o = Engine::ConfigOrigin::Default;
    else {
        error = "\"origin\" is remote, cached or default";
        return false;
    }
    // Without "values" this succeeds and leaves the map as the caller passed it, here empty.
    // Otherwise the parsed JSON is dumped back to text, which is what Parse is given, and Parse
    // fills in error itself.
    return !value.contains("values") || Engine::RuntimeConfig::Parse(value["values"].dump(), values, error);
}

bool CheckRemoteSettings(const nlohmann::json& value, std::string& error) {
    Engine::ConfigOrigin o;
    Engine::RuntimeConfig::Values values;
    return ReadRemoteSettings(value, o, values, error);
}

bool RemoteSettingsDevice(Context& run, const nlohmann::json& value, std::string& error) {
    Engine::ConfigOrigin o;
    Engine::RuntimeConfig::Values values;
    // The service is touched only after the whole value has been read, so a refused value changes
    // nothing in the world.
    if (!ReadRemoteSettings(value, o, values, error)) return false;
    run.world.Service<Engine::RemoteSettings>().UseFixedAnswer(o, std::move(values));
    return true;
}

// The ads device's keys; with `ads` null only checked, else applied.
bool ReadAds(const nlohmann::json& value, Engine::HouseAds::Service* ads, std::string& error) {
    if (!value.is_object()) {
        error = "must be an object (\"seed\", \"rewardedSeconds\", \"units\")";
        return false;
    }
    // Comes before the setters and FindUnit, so that the scenario's keys are laid over the loaded
    // configuration, not replaced by it.
    if (ads) ads->LoadConfig();
    if (value.contains("seed")) {
        // The parser stores only non-negative integers as unsigned, so -1 and 3.0 are refused. The
        // range is compared in 64 bits before narrowing: 4294967296 would otherwise become seed 0.
        if (!value["seed"].is_number_unsigned() || value["seed"].get<uint64_t>() > UINT32_MAX) {
            error = "\"seed\" is a whole number from 0 to 4294967295";
            return false;
        }
        // Each key is applied as soon as it is read, so an error in a later key returns false with
        // the earlier ones already set.
        if (ads) ads->SetSeed(value["seed"].get<uint32_t>());
    }
    if (value.contains("rewardedSeconds")) {
        // Writing the lower bound as !(x >= 0) also refuses NaN, which x < 0 would let through.
        // The message spells out the upper limit, so it has to change along with MaxSeconds.
        if (!value["rewardedSeconds"].is_number() || !(value["rewardedSeconds"].get<double>() >= 0) ||
            value["rewardedSeconds"].get<double>() > Engine::Scenario::MaxSeconds) {
            error = "\"rewardedSeconds\" is a number of seconds from 0 to 3600";
            return false;
        }
        if (ads) ads->SetRewardedSeconds(value["rewardedSeconds"].get<float>());
    }
    if (value.contains("units")) {
        if (!value["units"].is_object()) {
            error = "\"units\" is an object of ad units";
            return false;
        }
        for (const auto& [name, j] : value["units"].items()) {
            const Engine::HouseAds::UnitConfig* known = ads ? ads->FindUnit(name) : nullptr;
            // ReadUnit works on a copy, so a unit that fails to read leaves the service's own
            // unchanged. The copy starts from the unit the service knows by that name, or from the
            // defaults for a new name or a check without a service.
            Engine::HouseAds::UnitConfig unit = known ? *known : Engine::HouseAds::UnitConfig{};
            if (!Engine::HouseAds::ReadUnit(j, unit, error)) {
                // Prefixes the unit's name, giving "units.house-test-interstitial: " and then
                // ReadUnit's message.
                error = "units." + name + ": " + error;
                return false;
            }
            if (ads) ads->SetUnit(name, std::move(unit));
        }
    }
    return true;
}

bool AdsDevice(Context& run, const nlohmann::json& value, std::string& error) {
    return ReadAds(value, &run.world.Service<Engine::HouseAds::Service>(), error);
}

bool CheckAds(const nlohmann::json& value, std::string& error) { return ReadAds(value, nullptr, error); }

bool CheckBanner(const nlohmann::json& step, std::string& error) {
    if (!step.contains("banner")) return true;
    // Comparing json with a string is false for any other type, so "banner": 3 falls through to
    // the error without a type test.
    if (step["banner"] == "top" || step["banner"] == "bottom") return true;
    error = "\"banner\" is \"top\" or \"bottom\"";
    return false;
}

// Initialising this constant runs the registrations during static initialisation; nothing reads
// its value. The object file must therefore be linked in, or these keys and steps do not exist.
const bool registered = [] {
    Engine::Scenario::RegisterDeviceKey("remoteSettings", RemoteSettingsDevice, CheckRemoteSettings);
    Engine::Scenario::RegisterDeviceKey("ads", AdsDevice, CheckAds);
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
            // Whatever is not "top" counts as bottom here; CheckBanner, registered with this step,
            // is what limits the key to the two words.
            return ads.TapBanner(step["banner"] == "top" ? Engine::HouseAds::AdPosition::Top : Engine::HouseAds::AdPosition::Bottom,
                                 error);
        },
        CheckBanner);
    return true;
}();

} // namespace
