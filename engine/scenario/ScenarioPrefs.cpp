// The preference store in scenarios: the device key "prefs" (its contents
// before the first scene loads, as { "Key": integer, ... }) and the
// expectation "pref" (a stored value: {"step": "expect", "pref": "Key",
// "value": 35}, or null for a key that is not stored).
#include "engine/prefs/Prefs.h"
#include "engine/core/JsonRead.h"
#include "engine/scenario/Scenario.h"

namespace {

const bool registered = [] {
    Engine::Scenario::RegisterDeviceKey(
        "prefs",
        [](Engine::Scenario::Context&, const nlohmann::json& value, std::string&) {
            Engine::PreferenceStore::Values values;
            for (const auto& [key, v] : value.items()) values[key] = v.get<int32_t>();
            Engine::Prefs::Load(values);
            return true;
        },
        [](const nlohmann::json& value, std::string& error) {
            if (!value.is_object()) {
                error = "must be an object of whole numbers keyed by name";
                return false;
            }
            for (const auto& [key, v] : value.items()) {
                const bool fits = v.is_number_unsigned()  ? v.get<uint64_t>() <= INT32_MAX
                                 : v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
                if (!fits) {
                    error = "'" + Engine::Json::Cut(key) + "' must be a 32-bit whole number";
                    return false;
                }
            }
            return true;
        });
    Engine::Scenario::RegisterExpectation(
        "pref", [](Engine::Scenario::Context&, const nlohmann::json& step, nlohmann::json& observed, std::string&) {
            const std::string key = step["pref"].get<std::string>();
            observed = Engine::Prefs::HasKey(key) ? nlohmann::json(Engine::Prefs::GetInt(key)) : nlohmann::json(nullptr);
            return true;
        });
    return true;
}();

} // namespace
