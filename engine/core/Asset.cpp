/*
 * Derives an asset's display name from its stored path.
 */
#include "engine/core/Asset.h"

namespace Engine {

std::string Asset::Name() const {
    const size_t slash = m_path.find_last_of('/');
    std::string file = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    // Only the last dot is cut: "music/a.b.ogg" gives "a.b".
    return dot == std::string::npos ? file : file.substr(0, dot);
}

} // namespace Engine
