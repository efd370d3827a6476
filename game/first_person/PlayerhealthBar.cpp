/*
 * Finds the player's health at creation and copies its current points to the slider, once on the
 * first frame and then on each UpdateHealth() call.
 */
#include "game/first_person/PlayerhealthBar.h"

#include "engine/core/Reflect.h"

#include "engine/core/World.h"

namespace Systems::FirstPerson::Scripts {

void PlayerhealthBar::OnCreated() { m_playerHealth = GetWorld().FindFirstActive<PlayerHealth>(); }

// Not done in OnCreated, because the points stay 0 until Health's own OnCreated has run.
void PlayerhealthBar::OnFirstFrame() { UpdateHealth(); }

void PlayerhealthBar::UpdateHealth() { m_slider->SetValue(m_playerHealth->CurrentHealth()); }

} // namespace Systems::FirstPerson::Scripts

NODRETH_COMPONENT(Systems::FirstPerson::Scripts::PlayerhealthBar) {
    type.Field("m_slider", &Systems::FirstPerson::Scripts::PlayerhealthBar::m_slider);
    type.Method("UpdateHealth", &Systems::FirstPerson::Scripts::PlayerhealthBar::UpdateHealth);
}
