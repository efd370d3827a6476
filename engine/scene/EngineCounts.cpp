/*
 * Takes a snapshot of what a world and its process hold, writes it as JSON, and reads memory
 * figures from the system and the C allocator. The subscriber figure is one counter for the whole
 * process, so two worlds in it report the same number, while the other counts are asked of the
 * given world. Nothing is kept between calls, so a caller has to compare snapshots itself.
 */
#include "engine/scene/EngineCounts.h"

#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Assets.h"

#include <fstream>
#include <string>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
    c.assets = static_cast<int64_t>(Assets::Of(world).CachedCount());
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
    // Without /proc the file does not open, both reads fail, and the answer is 0.
    if (!(statm >> size >> resident)) return 0;
    // With 4096-byte pages, 300 resident pages give 300 * 4 = 1200 kilobytes.
    return resident * (static_cast<int64_t>(::sysconf(_SC_PAGESIZE)) / 1024);
}

int64_t HeapInUseKilobytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 m = ::mallinfo2();
    // Chunks handed out from the arenas plus the large ones mapped on their own.
    return static_cast<int64_t>((m.uordblks + m.hblkhd) / 1024);
#else
    return -1;
#endif
}

void TrimHeap() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace Engine
