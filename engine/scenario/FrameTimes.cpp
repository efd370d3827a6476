/*
 * Times each frame of a run and sorts it into loading or steady play, the latter kept per set of
 * playing scenes. Driver wraps another driver in a closure that writes to a Figures object shared
 * with this FrameTimes; Summary turns the same object into JSON. Only the wrapped step is timed,
 * not the scene and loading checks around it.
 */
#include "engine/scenario/FrameTimes.h"

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Task.h"
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace Engine::Scenario {

namespace {

// The scenes loaded now, the persistent one aside, by handle: a scene loaded
// again under its old name is another scene.
struct Playing {
    std::vector<Ref<Scene>> scenes;
    std::string names; // "" between scenes
};

// Names join in the world's order, so scenes A and B give "A+B", the key their times are filed
// under.
Playing PlayingScenes(const World& world) {
    Playing now;
    for (Scene* scene : world.Scenes()) {
        if (scene->IsPersistent()) continue;
        if (!now.names.empty()) now.names += "+";
        now.names += scene->Name();
        now.scenes.emplace_back(scene);
    }
    return now;
}

// Compares position by position, so a changed order counts as a change; two empty lists are the
// same.
bool SameScenes(const Playing& a, const Playing& b) {
    if (a.scenes.size() != b.scenes.size()) return false;
    for (size_t i = 0; i < a.scenes.size(); ++i)
        if (!a.scenes[i] || a.scenes[i].TryGet() != b.scenes[i].TryGet()) return false;
    return true;
}

// Whether loading work is waiting or under way: a scene queued, a task not delivered.
bool Loading(const World& world) {
    const auto* loader = world.FindService<SceneLoader>();
    const auto* tasks = world.FindService<WorkerTasks>();
    return (loader && loader->Busy()) || (tasks && tasks->Pending() > 0);
}

} // namespace

FrameTimes::FrameTimes() : m_figures(std::make_shared<Figures>()) {}

FrameDriver FrameTimes::Driver(FrameDriver inner) {
    // `previous` starts empty, so a first frame with scenes already playing counts as loading.
    return [figures = m_figures, inner = std::move(inner), previous = Playing()](World& world, float frameTime) mutable {
        const Playing before = PlayingScenes(world);
        // Checked on both sides of the step: work that finishes inside it shows only before, work
        // that starts inside it only after.
        const bool loadingBefore = Loading(world);
        const double start = Platform::Now();
        const bool more = inner ? inner(world, frameTime) : (world.Step(frameTime), true);
        const double seconds = Platform::Now() - start;
        Playing after = PlayingScenes(world);
        // A frame whose scenes changed, in it or just before it, is loading too.
        const bool loading =
            loadingBefore || Loading(world) || !SameScenes(before, after) || !SameScenes(previous, before);
        // Copied out first, because `after` is moved from on the next line.
        const std::string names = after.names;
        previous = std::move(after);
        ++figures->frames;
        figures->steppedSeconds += seconds;
        if (loading || names.empty()) {
            ++figures->loadingFrames;
            figures->loadingSeconds += seconds;
        } else {
            figures->steady[names].push_back(seconds);
            auto& slowest = figures->slowest;
            slowest.emplace_back(seconds, world.GetClock().frameCount);
            std::sort(slowest.begin(), slowest.end(), std::greater<>());
            // The list is sorted slowest first, so the sixth entry dropped here is the quickest.
            if (slowest.size() > 5) slowest.pop_back();
        }
        return more;
    };
}

nlohmann::json FrameTimes::Summary() const {
    const Figures& f = *m_figures;
    nlohmann::json scenes = nlohmann::json::object();
    for (const auto& [name, times] : f.steady) {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        // Never 0, as the driver creates an entry only by adding a time. With n = 25 the median is
        // sorted[12] and p90 sorted[22]; with n = 4 the median averages sorted[1] and sorted[2].
        const size_t n = sorted.size();
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
        const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(n);
        const double p90 = sorted[std::min(n - 1, n * 9 / 10)];
        scenes[name] = {{"frames", n}, {"medianMicros", median * 1e6}, {"meanMicros", mean * 1e6}, {"p90Micros", p90 * 1e6}};
    }
    nlohmann::json slowest = nlohmann::json::array();
    for (const auto& [seconds, frame] : f.slowest) slowest.push_back({frame, seconds * 1e6});
    return {{"frames", f.frames},
            {"loadingFrames", f.loadingFrames},
            {"loadingSeconds", f.loadingSeconds},
            {"steppedSeconds", f.steppedSeconds},
            {"scenes", scenes},
            {"slowest", slowest}};
}

} // namespace Engine::Scenario
