/*
 * Shows one caption at a time and hides it after a while. Show numbers each caption and starts a
 * HideAfter routine with that number, so only the newest routine may hide the panel.
 */
#include "game/shared/Captions.h"

#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "game/game_flow/ComfortSettings.h"
#include "game/shared/SoundCaption.h"

namespace Systems::Captions {

void Captions::OnCreated() { Instance.Set(*this); }

void Captions::Show(const SoundCaption& caption) {
    // Leaves before the group is noted, so a caption skipped while captions are off can still show
    // later.
    if (!Preferences::ComfortSettings::CaptionsOn()) return;
    if (!caption.m_group.empty()) {
        uint64_t& last = m_group[caption.m_group];
        if (last == caption.Id()) return; // the same breathing goes on: nothing new to read
        last = caption.Id();
    }
    m_text->SetText(caption.m_text->GetLanguageText());
    m_panel->SetActive(true);
    StartRoutine(HideAfter(++m_shown, m_seconds));
}

Engine::Routine Captions::HideAfter(uint64_t shown, float seconds) {
    co_await Engine::WaitSeconds(seconds);
    // With 3 seconds each and captions at 0 and 2, the first routine wakes at 3, finds m_shown at
    // 2 and leaves the panel up; the second hides it at 5.
    if (shown == m_shown) m_panel->SetActive(false);
}

} // namespace Systems::Captions

NODRETH_COMPONENT(Systems::Captions::Captions) {
    using C = Systems::Captions::Captions;
    type.Field("m_panel", &C::m_panel);
    type.Field("m_text", &C::m_text);
    type.Field("m_seconds", &C::m_seconds).Seconds().Between(0.1, 60);
}
