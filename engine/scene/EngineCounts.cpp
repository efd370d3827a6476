#include "engine/scene/EngineCounts.h"

#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Assets.h"

#include <fstream>
#include <string>

#include <unistd.h>

namespace Engine {

EngineCounts CountEverything(World& world) {
    EngineCounts c;
    world.ForEachObject([&](SceneObject& o) {
        ++c.objects;
        c.components += static_cast<int64_t>(o.Components().size());
    });
    c.routines = static_cast<int64_t>(world.GetScheduler().LiveRoutines());
    c.deferredCalls = static_cast<int64_t>(world.GetScheduler().PendingCalls());
    c.subscribers = g_liveSubscriptions.load(std::memory_order_relaxed);
    c.assets = static_cast<int64_t>(Assets::CachedCount());
    return c;
}

std::string ToJson(const EngineCounts& c) {
    return "{\"objects\": " + std::to_string(c.objects) + ", \"components\": " + std::to_string(c.components) +
           ", \"routines\": " + std::to_string(c.routines) + ", \"deferredCalls\": " + std::to_string(c.deferredCalls) +
           ", \"subscribers\": " + std::to_string(c.subscribers) + ", \"assets\": " + std::to_string(c.assets) + "}";
}

int64_t ResidentKilobytes() {
    // Second field of statm: resident pages.
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * (static_cast<int64_t>(::sysconf(_SC_PAGESIZE)) / 1024);
}

} // namespace Engine
