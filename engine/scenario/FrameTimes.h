// How long a run's frames take on this machine, for the benchmarks that set
// one build beside another (the browser's code under node beside the
// desktop's): the wall time of each world step, grouped by the scene that
// plays, with the frames that load (a scene read and built, or loaded again
// under its old name; a background job waited for) kept apart from the
// steady ones.
//
//   Scenario::FrameTimes times;
//   Scenario::PlayOptions options;
//   options.driver = times.Driver();
//   Scenario::RunFile(path, trace, std::move(options));
//   std::puts(times.Summary().dump().c_str());
#pragma once

#include "engine/scenario/Scenario.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Scenario {

class FrameTimes {
public:
    FrameTimes();
    // Steps the world (through `inner`, when given) and times the step.
    // The driver shares the figures with this object: either may go first.
    FrameDriver Driver(FrameDriver inner = {});
    // {"frames": N, "loadingFrames": L, "loadingSeconds": S, "steppedSeconds": T,
    //  "scenes": {"Interior-1": {"frames": n, "medianMicros": m, "meanMicros": a,
    //                            "p90Micros": p}, ...},
    //  "slowest": [[frame, micros], ...]} over the steady frames (the slowest
    //  five: where the mean and the median part, these say which frames to look at).
    nlohmann::json Summary() const;

private:
    struct Figures {
        std::map<std::string, std::vector<double>> steady; // seconds, by scene
        std::vector<std::pair<double, int64_t>> slowest;   // seconds and frame, slowest first
        int frames = 0;
        int loadingFrames = 0;
        double loadingSeconds = 0.0;
        double steppedSeconds = 0.0;
    };
    std::shared_ptr<Figures> m_figures;
};

} // namespace Engine::Scenario
