// Every change of scene: fades a full-screen overlay to solid, loads the
// scene behind it, frees what the old scene left, and fades back out. It
// also starts the game by loading the main menu before its first frame.
//
// The manager sits on a DDOL object in the boot scene, so it, its overlay
// and a running transition outlive every load. Each LoadLevelAsync starts
// its own transition routine; nothing stops a second one from running
// beside the first (both fade the same image, the loads go in order asked).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Instance.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/ui/Image.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace Systems::SceneManager {

class SceneManager final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // ---- Designer fields ------------------------------------------------
    std::string m_startingScene = "MainMenu";
    Engine::Ref<Engine::SceneObject> m_background;   // the overlay, shown only while a transition runs
    Engine::Ref<Engine::Image> m_imageToChangecolor; // lies in the overlay
    Engine::Color m_transparentColor{0.0f, 0.0f, 0.0f, 0.0f};
    Engine::Color m_solidColor{0.0f, 0.0f, 0.0f, 1.0f};
    float m_transitionTime = 2.0f; // seconds, each of the two fades; 0 cuts

    static constexpr int TargetFrameRate = 30;

    // The last manager created; nothing clears it.
    static inline Engine::ManagerInstance<SceneManager> Instance;

    // Removes any banner advert, then starts a transition to `_name` (as the
    // scene list names it) and returns at once. Nothing reports the outcome.
    void LoadLevelAsync(std::string _name);

    void OnCreated() override;
    void OnFirstFrame() override;

private:
    Engine::Routine LoadSceneAsyncNumerator(std::string _name);
    float FadeShare(float t) const; // how far a fade is after t seconds, 0 to 1
};

// The load-time rule on a scene name handed to LoadLevelAsync (wiring and
// scenario steps): a scene that has a file.
bool SceneNameRule(const nlohmann::json& scene, std::string& why);

} // namespace Systems::SceneManager
