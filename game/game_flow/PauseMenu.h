// The level's pause: Escape, a phone's Back, a gamepad's Start or the game
// losing focus stop game time and sound, as a full-screen advert does, and
// show the pause panel (Resume, Settings, Main menu).
//
// No pause is taken while a blocker shows (the death screen, the song's end,
// the escape's end: what they show waits for the player anyway) or while a
// scene change covers the screen. A pause during the final song stops the
// song and its watch together, so the escape stays as long as it was.
// Settings opened from the panel hide it; it comes back when they close.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneObject.h"

#include <cstdint>
#include <vector>

namespace Systems::GameFlow {

class PauseMenu final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // ---- Designer fields ------------------------------------------------
    Engine::Ref<Engine::SceneObject> m_pausePanel;             // shown while paused
    std::vector<Engine::Ref<Engine::SceneObject>> m_blockers; // while one shows, no pause

    static constexpr const char* HoldReason = "pause panel";

    // Pause when nothing blocks it; Resume gives time and sound back.
    void Pause();
    void Resume();
    // The shared settings panel, over the pause (which stays held).
    void OpenSettings();
    // Resumes, then the level flow's way back to the menu, behind the fade.
    void ExitToMainMenu();
    bool IsPaused() const { return m_paused; }

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisabled() override;

private:
    bool Blocked() const;
    bool SettingsShown() const;
    void HearPausePresses();

    bool m_paused = false;
    int64_t m_pressesSeen = 0;
    bool m_wasFocused = true;
};

} // namespace Systems::GameFlow
