/*
 * Compares a running count of command presses with the count last seen, and turns a difference
 * into one button press per frame, however many presses came in.
 */
#include "engine/ui/ButtonShortcut.h"

#include "engine/core/GamePause.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

namespace Engine {

// A press made while the button was hidden is not for it.
void ButtonShortcut::OnEnabled() { m_pressesSeen = Input::Presses(command); }

void ButtonShortcut::OnFrame() {
    const int64_t presses = Input::Presses(command);
    if (presses == m_pressesSeen) return;
    // Recorded before the pause and button checks, so a press made while paused is used up and
    // does not fire on resume.
    m_pressesSeen = presses;
    if (IsGamePaused(GetWorld())) return;
    Ref<Button> button = GetComponent<Button>();
    if (Button* b = button.TryGet(); b && b->Enabled() && b->interactable) b->Press();
}

} // namespace Engine

[[maybe_unused]] static const bool kInputCommandRegistered = Engine::RegisterEnum<Engine::Input::Command>(
    "InputCommand", {{"Pause", 0}, {"Interact", 1}, {"Inventory", 2}});

NODRETH_COMPONENT(Engine::ButtonShortcut) { type.Field("command", &Engine::ButtonShortcut::command); }
