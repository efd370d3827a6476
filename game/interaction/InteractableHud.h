// The interaction prompt: shows the button while an interactable is in view and wires it to that one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/Subscriptions.h"
#include "engine/ui/Button.h"
#include "game/interaction/Interactable.h"

namespace Systems::Interaction::Ui {

class InteractableHud final : public Engine::Component {
    NODRETH_REFLECTED
public:
    void OnEnabled() override;

private:
    Engine::Subscriptions m_subscriptions{this}; // left on disable
    void OnCanInteract(Engine::Ref<Abstract::Interactable> _interactable);
    void OnNullInteraction();

    Engine::Ref<Engine::Button> m_interactionButton; // its object is shown and hidden here
};

} // namespace Systems::Interaction::Ui
