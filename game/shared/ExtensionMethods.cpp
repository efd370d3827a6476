/*
 * Small shared helpers that keep no state between calls: the two typed random draws share one
 * template, and the delayed switch is a coroutine started on the caller's component.
 */
#include "game/shared/ExtensionMethods.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <string>

namespace Systems::ExtensionMethods {

namespace {
template <class T>
Engine::Ref<T> Pick(const std::vector<Engine::Ref<T>>& items, std::string_view what) {
    // Must come before the draw: a list of size 0 has no valid index.
    if (items.empty()) {
        Engine::Log::Error("Nothing to draw from " + std::string(what) + ": it is empty");
        return {};
    }
    // Relies on Range leaving out its upper bound: three items must give 0, 1 or 2, as 3 would
    // read past the end.
    return items[static_cast<size_t>(Engine::Random::Range(0, static_cast<int32_t>(items.size())))];
}
} // namespace

void ExtensionMethods::SetActiveDelayed(Engine::Ref<Engine::SceneObject> _obj, float _time, bool _targetState,
                                        Engine::Component& _host) {
    _host.StartRoutine(Diactive(std::move(_obj), _time, _targetState));
}

// The parameters are taken by value because they live on in the coroutine across the wait, when
// the caller's own variables may be gone.
Engine::Routine ExtensionMethods::Diactive(Engine::Ref<Engine::SceneObject> _obj, float _time, bool _targetState) {
    co_await Engine::WaitSeconds(_time);
    _obj->SetActive(_targetState);
}

void ExtensionMethods::ChangeAndPlayClip(const Engine::Ref<Engine::AudioSource>& _source,
                                         const Engine::Ref<Engine::AudioClip>& _clip) {
    if (!_clip) return; // the empty draw has been reported already
    // Set before Play, so that the new clip is the one started.
    _source->clip = _clip;
    _source->Play();
}

Engine::Ref<Engine::AudioClip> ExtensionMethods::GetRandomClip(const std::vector<Engine::Ref<Engine::AudioClip>>& _clips,
                                                               std::string_view what) {
    return Pick(_clips, what);
}

Engine::Ref<Engine::Transform> ExtensionMethods::GetRandomTransform(
    const std::vector<Engine::Ref<Engine::Transform>>& _transforms, std::string_view what) {
    return Pick(_transforms, what);
}

} // namespace Systems::ExtensionMethods
