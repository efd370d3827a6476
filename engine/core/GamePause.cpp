/*
 * Pauses a world by zeroing its clock's time scale while a list of distinct reasons is non-empty;
 * the last release overwrites any scale set in the meantime.
 */
#include "engine/core/GamePause.h"

#include <algorithm>

namespace Engine {

void GamePause::Hold(std::string_view reason) {
    if (IsHeld(reason)) return;
    // Only the first hold saves the scale: a second would save the 0 and leave the game stopped
    // after the last release.
    if (m_reasons.empty()) {
        Clock& clock = m_world.GetClock();
        m_timeScaleBefore = clock.timeScale;
        clock.timeScale = 0.0f;
    }
    m_reasons.emplace_back(reason);
}

void GamePause::Release(std::string_view reason) {
    auto it = std::find(m_reasons.begin(), m_reasons.end(), reason);
    // An unknown reason must not reach the restore below, which would overwrite a running game's
    // scale.
    if (it == m_reasons.end()) return;
    m_reasons.erase(it);
    if (m_reasons.empty()) m_world.GetClock().timeScale = m_timeScaleBefore;
}

bool GamePause::IsHeld(std::string_view reason) const {
    return std::find(m_reasons.begin(), m_reasons.end(), reason) != m_reasons.end();
}

bool IsGamePaused(const World& world) {
    const GamePause* pause = world.FindService<GamePause>();
    return pause && pause->IsPaused();
}

} // namespace Engine
