// Nodreth's scripted hunt: wake, glide to the post, watch, pursue, disappear.
#include "game/encounters/NodrethSpawner.h"

#include "engine/core/Reflect.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "game/game_flow/GameManager.h"

namespace Systems::Nodreth {

const int32_t NodrethSpawner::Walking = Engine::Animator::StringToHash("walking");

// The player is looked up only here, so an object tagged "Player" must already exist. OnFrame
// dereferences the result on each frame once the pursuit is on.
void NodrethSpawner::OnCreated() {
    auto player = GetWorld().FindWithTag("Player");
    if (player) m_playerTransfomr = &player->GetTransform();
}

void NodrethSpawner::AwakeNodreth() {
    // The routine's first step runs inside StartRoutine, so a monster already
    // at its post ends its wake-up before the scene hears it woke.
    StartRoutine(StartMoveNodreth());
    m_onAwake.Invoke();
}

void NodrethSpawner::StartWaching() {
    m_onStartWaching.Invoke();
    m_isWaching = true;
}

// Runs from OnFrame at the first sighting, or directly from scene wiring. The agent is enabled
// here, before OnFrame starts sending it destinations.
void NodrethSpawner::StartFollowPlayer() {
    m_agent->SetEnabled(true);
    m_isFollowing = true;
    m_onStartFollowPlayer.Invoke();
    m_animator->SetBool(Walking, true);
    // With the default of 8, the disappearance event fires 8 seconds into the pursuit. Dissapear
    // only raises that event: m_isFollowing stays true, so halting the agent is left to
    // StopNodreth.
    CallLater<&NodrethSpawner::Dissapear>(m_timeToDisappear);
}

void NodrethSpawner::StopNodreth() {
    m_agent->SetDestination(GetTransform().Position());
    // Needed besides the destination above: m_isFollowing stays set, so OnFrame goes on sending
    // the player's position and would overwrite that destination.
    m_agent->isStopped = true;
    m_animator->SetBool(Walking, false);
    m_onNodrethDisappears.Invoke();
}

void NodrethSpawner::PlayerDead() {
    Systems::GameManager::GameManager::Instance()->PlayerDead();
    // Drops the Dissapear call scheduled by StartFollowPlayer, so the timer does not announce a
    // disappearance after the death.
    CancelCalls();
}

void NodrethSpawner::Dissapear() { m_onNodrethDisappears.Invoke(); }

void NodrethSpawner::OnFrame() {
    // Visibility is polled, so a monster already in view when StartWaching is called sets off the
    // pursuit at the next check, while a sighting before that call counts for nothing.
    if (m_isWaching && m_meshRenderer->IsVisible() && !m_alreadyStartfollow) {
        StartFollowPlayer();
        m_alreadyStartfollow = true;
    }
    // Stands after the sighting check so that a pursuit begun there gets its first destination in
    // the same frame; repeated because the player moves.
    if (m_isFollowing) m_agent->SetDestination(m_playerTransfomr->Position());
}

// Glides in world space and rereads the parent's position on each pass. From 1.59 units away it
// covers 1.5 at 0.3 units per second, about 5 seconds, and stops just inside 0.09 without snapping
// to the post.
Engine::Routine NodrethSpawner::StartMoveNodreth() {
    const Engine::Ref<Engine::Transform> tParent = GetTransform().Parent();
    Engine::Transform& self = GetTransform();
    // With no parent the post is where the monster stands: it has arrived.
    while (tParent && Engine::Math::Distance(self.Position(), tParent->Position()) >= kArriveDistance) {
        const float step = kGlideSpeed * Engine::Time::DeltaTime();
        self.SetPosition(Engine::Math::MoveTowards(self.Position(), tParent->Position(), step));
        co_await Engine::NextFrame();
    }
    m_endNodrethAwake.Invoke();
}

} // namespace Systems::Nodreth

NODRETH_COMPONENT(Systems::Nodreth::NodrethSpawner) {
    using S = Systems::Nodreth::NodrethSpawner;
    type.Field("m_meshRenderer", &S::m_meshRenderer);
    type.Field("m_agent", &S::m_agent);
    type.Field("m_animator", &S::m_animator);
    type.Field("m_timeToDisappear", &S::m_timeToDisappear).Seconds().Between(0, 3600);
    type.Field("m_onAwake", &S::m_onAwake);
    type.Field("m_onStartWaching", &S::m_onStartWaching);
    type.Field("m_onStartFollowPlayer", &S::m_onStartFollowPlayer);
    type.Field("m_endNodrethAwake", &S::m_endNodrethAwake);
    type.Field("m_onNodrethDisappears", &S::m_onNodrethDisappears);
    type.Method("AwakeNodreth", &S::AwakeNodreth);
    type.Method("StartWaching", &S::StartWaching);
    type.Method("StartFollowPlayer", &S::StartFollowPlayer);
    type.Method("StopNodreth", &S::StopNodreth);
    type.Method("PlayerDead", &S::PlayerDead);
    type.Method("Dissapear", &S::Dissapear);
    type.State("m_isWaching", &S::m_isWaching);
    type.State("m_alreadyStartfollow", &S::m_alreadyStartfollow);
    type.State("m_isFollowing", &S::m_isFollowing);
    // These three are dereferenced without a null check once the hunt is under way, so the scene
    // has to set them.
    type.Required("m_meshRenderer");
    type.Required("m_agent");
    type.Required("m_animator");
    type.Rule([](const S& self, Engine::RuleReport& report) {
        // The wake-up glide heads for the parent: with none the monster would never move.
        if (!self.GetTransform().Parent()) report.Whole("needs a parent object: the post it glides to when woken");
    });
    type.State("IsWaching", &Systems::Nodreth::NodrethSpawner::IsWaching);
    type.State("AlreadyStartFollow", &Systems::Nodreth::NodrethSpawner::AlreadyStartFollow);
}
