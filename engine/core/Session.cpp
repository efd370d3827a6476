/*
 * Keeps one process-wide list of save and describe callbacks; a Session runs the saves when built
 * and the closures they returned, in reverse, when destroyed.
 */
#include "engine/core/Session.h"

namespace Engine {

namespace {
struct Setting {
    // Only the pointer is stored, so the text must outlive the list.
    const char* name;
    Session::Save save;
    std::function<std::string()> describe;
};
std::vector<Setting>& Settings() {
    // Built on first use, so statics in other source files can register whatever the
    // initialization order.
    static std::vector<Setting> settings;
    return settings;
}
} // namespace

Session::Session() {
    m_restore.reserve(Settings().size());
    for (const Setting& s : Settings()) m_restore.push_back(s.save());
}

Session::~Session() {
    for (auto it = m_restore.rbegin(); it != m_restore.rend(); ++it) (*it)();
}

bool Session::Register(const char* name, Save save, std::function<std::string()> describe) {
    Settings().push_back({name, std::move(save), std::move(describe)});
    return true;
}

std::vector<std::string> Session::Describe() {
    std::vector<std::string> out;
    for (const Setting& s : Settings()) out.push_back(std::string(s.name) + ": " + s.describe());
    return out;
}

} // namespace Engine
