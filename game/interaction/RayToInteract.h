// The look ray: ten times a second, finds the interactable straight ahead within reach and announces changes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflected.h"
#include "engine/core/Transform.h"
#include "game/interaction/Interactable.h"

namespace Systems::Interaction {

class RayToInteract final : public Engine::Component {
    NODRETH_REFLECTED
public:
    using SendInteraction = void(Engine::Ref<Abstract::Interactable> _interactable);
    using RayToInteractEvents = void();

    // A different interactable came into view (also straight from another one,
    // with no clear in between).
    static Engine::Event<SendInteraction> OnInteractionNew;
    // A check found nothing interactable: raised on every such check (every
    // 0.1 s while the view rests on nothing), and once before the first frame.
    static Engine::Event<RayToInteractEvents> OnInteractionClear;

    // False makes every check end as if nothing were in view; nothing in the game sets it.
    bool AllowToInteract() const { return m_allowToInteract; }

    void OnFirstFrame() override;

private:
    void CheckForInteract();
    void Clear();

    float m_distanceTointeract = 2.0f;       // world units, reach of the ray
    Engine::Ref<Engine::Transform> m_rayOrigin; // the view: the ray runs along its forward axis

    bool m_allowToInteract = true;
    Engine::Ref<Abstract::Interactable> m_lastInteractable; // the one last announced
};

} // namespace Systems::Interaction
