// Stateless helpers: show or hide an object later, play a clip on a source, pick at random.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <string_view>
#include <vector>

namespace Systems::ExtensionMethods {

class ExtensionMethods {
public:
    ExtensionMethods() = delete;

    // Shows (`_targetState` true) or hides `_obj` after `_time` seconds of
    // scaled time. The wait runs on `_host`: deactivating or destroying the
    // host's object first cancels it. Calls never cancel each other.
    static void SetActiveDelayed(Engine::Ref<Engine::SceneObject> _obj, float _time, bool _targetState,
                                 Engine::Component& _host);

    // Puts `_clip` on `_source` and plays it from its start, cutting off
    // whatever the source played. An unset clip (an empty draw) changes nothing.
    static void ChangeAndPlayClip(const Engine::Ref<Engine::AudioSource>& _source,
                                  const Engine::Ref<Engine::AudioClip>& _clip);

    // One element, each equally likely. An empty list is a data error:
    // logged, naming `what` (the asset or field it came from), and no element.
    static Engine::Ref<Engine::AudioClip> GetRandomClip(const std::vector<Engine::Ref<Engine::AudioClip>>& _clips,
                                                        std::string_view what = "a clip array");
    static Engine::Ref<Engine::Transform> GetRandomTransform(
        const std::vector<Engine::Ref<Engine::Transform>>& _transforms, std::string_view what = "a transform list");

private:
    static Engine::Routine Diactive(Engine::Ref<Engine::SceneObject> _obj, float _time, bool _targetState);
};

} // namespace Systems::ExtensionMethods
