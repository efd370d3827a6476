// The process-wide settings of a run, and the scope that puts them back.
//
// Each layer registers the settings it keeps for the whole process (the
// assets folder new worlds start from, the preference store, headless, the
// trace of lines sent while no world exists, the random source, the device
// language...) next to the setting itself. A Session saves every one of them when it begins and
// restores them, latest registered first, when it ends: main, a scenario
// run, a test or a benchmark changes what it needs inside one and resets
// nothing by hand.
//
//   Engine::Session session;           // saves
//   Engine::Platform::SetHeadless(true);
//   ...                                // restored as `session` goes
//
// What belongs to one world (its input queue, assets folder and cache,
// trace sink, determinism, clock, services) is that world's own and goes
// with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Engine {

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Saves a setting's value now and returns what puts it back.
    using Save = std::function<std::function<void()>()>;
    // Registers a setting (at start-up, from a static in the setting's own
    // file); `describe` writes its value for a test that a run changed none.
    static bool Register(const char* name, Save save, std::function<std::string()> describe);
    // "name: value" of every registered setting.
    static std::vector<std::string> Describe();

private:
    std::vector<std::function<void()>> m_restore;
};

} // namespace Engine
