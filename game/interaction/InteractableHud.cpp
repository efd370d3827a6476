/*
 * Turns the look ray's two events into the state of one button: a new interactable rewires and
 * shows it, a clear unwires and hides it.
 */
#include "game/interaction/InteractableHud.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRules.h"
#include "game/interaction/RayToInteract.h"

namespace Systems::Interaction::Ui {

void InteractableHud::OnEnabled() {
    m_subscriptions.Add<&InteractableHud::OnCanInteract>(RayToInteract::OnInteractionNew, this);
    m_subscriptions.Add<&InteractableHud::OnNullInteraction>(RayToInteract::OnInteractionClear, this);
}

void InteractableHud::OnCanInteract(Engine::Ref<Abstract::Interactable> _interactable) {
    // The view can pass straight from one interactable to another with no clear between, so the
    // old listener must go first or one tap would reach both.
    Engine::Button& button = *m_interactionButton;
    button.onClick.RemoveAllListeners(); // the scene's own wiring (a click sound) stays
    // Held weakly: an interactable destroyed while the prompt shows silences the tap.
    button.onClick.AddListener([_interactable] { _interactable->OnInteract(); }, _interactable.TryGet());
    button.Object().SetActive(true);
}

// Runs again on every empty check, so it has to stay harmless when the button is already unwired
// and hidden.
void InteractableHud::OnNullInteraction() {
    Engine::Button& button = *m_interactionButton;
    button.onClick.RemoveAllListeners();
    button.Object().SetActive(false);
}

} // namespace Systems::Interaction::Ui

NODRETH_COMPONENT(Systems::Interaction::Ui::InteractableHud) {
    type.Field("m_interactionButton", &Systems::Interaction::Ui::InteractableHud::m_interactionButton);
    type.Required("m_interactionButton");
}
