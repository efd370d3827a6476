// A scenario file, read and checked as `nodreth --headless --scenario` does
// before it runs anything.
#include "fuzz/FuzzSupport.h"

#include "engine/core/LoadError.h"
#include "engine/scenario/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fuzz::Quiet quiet;
    static Fuzz::Sandbox sandbox(false);
    const std::string path = sandbox.Put("fuzz/scenario.json", data, size);
    Engine::Scenario::File file;
    Engine::ErrorList errors(path);
    Engine::Scenario::Read(path, file, errors);
    return 0;
}
