#include "game/game_flow/SceneManager.h"

#include "engine/core/Reflect.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/core/TypeRules.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneLoader.h"
#include "game/ads/AdsManager.h"

namespace Systems::SceneManager {

void SceneManager::OnCreated() {
    Engine::Platform::SetTargetFrameRate(TargetFrameRate);
    Instance.Set(*this);
}

void SceneManager::OnFirstFrame() { LoadLevelAsync(m_startingScene); }

void SceneManager::LoadLevelAsync(std::string _name) {
    // The banner goes before anything else; a scene set without an ads
    // router says so and goes on.
    if (Engine::Ref<Ads::AdsManager> ads = Ads::AdsManager::Instance())
        ads->DestroyBanner();
    else
        Engine::Log::Info("No ads manager to take the banner down before loading \"" + _name + "\"");
    StartRoutine(LoadSceneAsyncNumerator(std::move(_name)));
}

// A transition time of 0 is a cut: its one fade frame is the end colour,
// where t / 0 would make the colour not a number for good.
float SceneManager::FadeShare(float t) const { return t >= m_transitionTime ? 1.0f : t / m_transitionTime; }

Engine::Routine SceneManager::LoadSceneAsyncNumerator(std::string _name) {
    m_background->SetActive(true);

    for (float t = 0.0f; t <= m_transitionTime; t += Engine::Time::DeltaTime()) {
        m_imageToChangecolor->SetColor(Engine::Math::Lerp(m_transparentColor, m_solidColor, FadeShare(t)));
        co_await Engine::NextFrame();
    }

    auto& loader = GetWorld().Service<Engine::SceneLoader>();
    std::shared_ptr<Engine::LoadOperation> load = loader.LoadAsync(_name);
    while (!load->IsDone()) co_await Engine::NextFrame();

    // Nothing here collects garbage: releasing the assets no scene holds is
    // the whole of the clean-up. Polled by hand rather than through
    // WaitUntil: g++ 12 destroys a lambda's captures in an awaited temporary
    // twice, which frees the operation under the loader's feet.
    std::shared_ptr<Engine::LoadOperation> unload = loader.UnloadUnusedAssets();
    do co_await Engine::NextFrame();
    while (!unload->IsDone());

    for (float t = 0.0f; t <= m_transitionTime; t += Engine::Time::DeltaTime()) {
        m_imageToChangecolor->SetColor(Engine::Math::Lerp(m_solidColor, m_transparentColor, FadeShare(t)));
        co_await Engine::NextFrame();
    }

    m_background->SetActive(false);
}

bool SceneNameRule(const nlohmann::json& scene, std::string& why) {
    if (scene.is_string() && Engine::SceneFileExists(scene.get<std::string>(), why)) return true;
    if (!scene.is_string()) why = "expected a scene name";
    return false;
}

} // namespace Systems::SceneManager

NODRETH_COMPONENT(Systems::SceneManager::SceneManager) {
    using S = Systems::SceneManager::SceneManager;
    type.Field("m_startingScene", &S::m_startingScene);
    type.Field("m_background", &S::m_background);
    type.Field("m_imageToChangecolor", &S::m_imageToChangecolor);
    type.Field("m_transparentColor", &S::m_transparentColor);
    type.Field("m_solidColor", &S::m_solidColor);
    type.Field("m_transitionTime", &S::m_transitionTime).Seconds().AtLeast(0);
    type.Method("LoadLevelAsync", &S::LoadLevelAsync);
    type.Rule([](const S& self, Engine::RuleReport& report) {
        std::string why;
        if (!Engine::SceneFileExists(self.m_startingScene, why)) report.Field("m_startingScene", why);
    });
    type.ArgumentRule("LoadLevelAsync", Systems::SceneManager::SceneNameRule);
}
