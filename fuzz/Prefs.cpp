// The preference file as the game finds it at start-up: a store opened on
// its folder reads it, or moves it aside when it cannot, and then writes.
#include "fuzz/FuzzSupport.h"

#include "engine/prefs/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fuzz::Quiet quiet;
    static Fuzz::Sandbox sandbox(false);
    const std::filesystem::path folder = sandbox.Root() / "prefs";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec); // the moved-aside copies would pile up
    std::filesystem::create_directories(folder, ec);
    sandbox.Put(std::string("prefs/") + Engine::PreferenceStore::FileName, data, size);
    Engine::PreferenceStore store(folder.string());
    for (const auto& [key, value] : store.All()) store.GetInt(key, value);
    store.SetInt("fuzz", 1);
    return 0;
}
