// What the engine holds right now, for soaks and leak hunts: a long run
// that repeats the same play must come back to the same figures.
#pragma once

#include "engine/core/World.h"

#include <cstdint>
#include <string>

namespace Engine {

struct EngineCounts {
    int64_t objects = 0;       // scene objects alive, persistent ones included
    int64_t components = 0;
    int64_t routines = 0;      // timed routines running or waiting
    int64_t deferredCalls = 0; // deferred and repeating calls scheduled
    int64_t subscribers = 0;   // event subscriptions, in every event of the process
    int64_t assets = 0;        // assets in the cache
};

EngineCounts CountEverything(World& world);
// One JSON object: {"objects": 12, "components": 40, ...}.
std::string ToJson(const EngineCounts& counts);

// The process's resident memory in kilobytes (0 where it cannot be read).
int64_t ResidentKilobytes();

// What the program has allocated and not freed, in kilobytes, over every
// allocator arena (-1 where the C library cannot tell). Resident memory also
// holds the arenas' freed but kept pages, which rise and fall with which
// thread last allocated; this figure is the one a leak moves.
int64_t HeapInUseKilobytes();
// Hands the allocator's free pages back to the system (nothing where it cannot).
void TrimHeap();

} // namespace Engine
