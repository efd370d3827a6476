// Reads and checks a scenario file before anything runs.
#include "engine/scenario/ScenarioRegistry.h"

#include "engine/core/JsonRead.h"

namespace Engine::Scenario {

// Turns the scenario's JSON into a File, gathering problems as it goes so that one read can report
// many; only an unreadable file or a document that is not an object returns early. Device settings
// and step kinds are looked up in the registry, so they must be registered before this is called.
// Their checks run here, their handlers do not. `out` is filled along the way and may be partly
// filled when the result is false.
bool Read(const std::string& path, File& out, ErrorList& errors) {
    errors.SetFile(path);
    nlohmann::json doc;
    if (!Json::ReadFile(path, FileKind::Scenario, doc, errors)) return false;
    if (!doc.is_object()) {
        errors.Add("", "a scenario file is one JSON object with \"scene\", \"device\" and \"steps\"");
        return false;
    }
    const Detail::Registry& r = Detail::TheRegistry();
    for (const auto& [key, value] : doc.items())
        if (key != "scene" && key != "device" && key != "steps" && key != "description" && key != "trace")
            errors.Add(key, "unknown key '" + key + "'");
    if (!doc.contains("scene") || !doc["scene"].is_string() || doc["scene"].get<std::string>().empty())
        errors.Add("scene", "needs the first scene's name (a string)");
    else out.scene = doc["scene"].get<std::string>();
    if (doc.contains("trace")) {
        const auto& trace = doc["trace"];
        if (!trace.is_array()) errors.Add("trace", "expected a list of what else to trace: [\"events\"]");
        else {
            for (size_t i = 0; i < trace.size(); ++i) {
                if (trace[i] == "events") out.traceEvents = true;
                else errors.Add(JsonIndex("trace", i), "unknown trace option " + trace[i].dump() + " (\"events\")");
            }
        }
    }
    if (doc.contains("device")) {
        if (!doc["device"].is_object()) errors.Add("device", "expected an object of device settings");
        else {
            for (const auto& [key, value] : doc["device"].items()) {
                const auto known = r.device.find(key);
                std::string error;
                // A setting registered without a check is accepted here whatever its value; only
                // its handler can still refuse it, when the device is applied.
                if (known == r.device.end())
                    errors.Add(JsonKey("device", key), "unknown device setting '" + Json::Cut(key) + "'");
                else if (known->second.check && !known->second.check(value, error))
                    errors.Add(JsonKey("device", key), error);
            }
            // Copied whole even if a setting was refused, as the recorded error already makes the
            // result false.
            out.device = doc["device"];
        }
    }
    if (!doc.contains("steps") || !doc["steps"].is_array()) {
        errors.Add("steps", "needs a list of steps");
    } else {
        const auto& steps = doc["steps"];
        for (size_t i = 0; i < steps.size(); ++i) {
            const auto& st = steps[i];
            // Built from the position in the file, not in `out.steps`: if steps[1] is dropped as
            // bad, the next one is still reported as steps[2].
            const std::string where = JsonIndex("steps", i);
            if (!st.is_object() || !st.contains("step") || !st["step"].is_string()) {
                errors.Add(where, "a step is an object with \"step\" naming its kind");
                continue;
            }
            Step step;
            step.kind = st["step"].get<std::string>();
            step.json = st;
            step.where = where;
            auto kind = r.steps.find(step.kind);
            if (kind == r.steps.end()) {
                errors.Add(JsonKey(where, "step"), "unknown step kind '" + step.kind + "'");
                continue;
            }
            if (st.contains("at") && st.contains("frame")) {
                errors.Add(where, "give \"at\" (seconds) or \"frame\", not both");
                continue;
            }
            // Both ends are allowed, so 3600 passes and 3600.5 does not. A step with neither "at"
            // nor "frame" keeps the defaults 0.0 and -1, and so is due by time from the start.
            if (st.contains("at")) {
                if (!st["at"].is_number() || !(st["at"].get<double>() >= 0.0 && st["at"].get<double>() <= MaxSeconds)) {
                    errors.Add(JsonKey(where, "at"), "expected seconds from 0 to " + std::to_string(static_cast<int>(MaxSeconds)) +
                                                         " (an hour: a run must end)");
                    continue;
                }
                step.at = st["at"].get<double>();
            }
            if (st.contains("frame")) {
                // The integer test comes first, so 12.0 is refused although its value is whole;
                // 216000 is the last frame accepted.
                if (!st["frame"].is_number_integer() || st["frame"].get<int64_t>() < 0 ||
                    st["frame"].get<int64_t>() > MaxFrame) {
                    errors.Add(JsonKey(where, "frame"), "expected a frame number from 0 to " + std::to_string(MaxFrame) +
                                                            " (an hour at 60 frames a second: a run must end)");
                    continue;
                }
                step.frame = st["frame"].get<int64_t>();
            }
            std::string error;
            // The check's message follows the quoted kind, so it has to read on from it, as in:
            // "focus" needs "focused": true or false.
            if (kind->second.check && !kind->second.check(st, error)) {
                errors.Add(where, "\"" + step.kind + "\" " + error);
                continue;
            }
            // Steps keep the file's order; nothing here sorts them by when they fall due.
            out.steps.push_back(std::move(step));
        }
    }
    return errors.Empty();
}

} // namespace Engine::Scenario
