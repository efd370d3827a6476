// An animation controller asset: the parameters that gameplay sets, the
// states (one clip each, with its length, looping, speed, the root motion it
// carries and the events on its timeline) and the transitions between them.
// The JSON format is described, with an example, in docs/animation.md.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
const char* ToString(AnimatorParameterType type);

struct AnimatorParameter {
    std::string name;
    int32_t id = 0; // Animator::StringToHash(name)
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0.0f;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

// One event on a clip's timeline: calls the registered method `function`
// on the components of the animator's object, with `argument` if given.
struct AnimationEvent {
    float time = 0.0f; // seconds into the clip, 0..length
    std::string function;
    Argument argument; // ArgKind::None when the event gives none
};

struct AnimatorState {
    std::string name;
    // An animation of the model on the animator's object ("walk"), or the
    // path of a JSON clip under assets/ ("animation/door_open.json"); a
    // plain label when the object has neither.
    std::string clip;
    float length = 1.0f; // seconds at speed 1
    bool lengthGiven = false; // false: the clip's own length, once it is bound
    bool loop = false;
    float speed = 1.0f;  // multiplies the animator's playback speed
    Vector3 velocity{0.0f}; // root motion, units per second in the object's own frame
    float turnRate = 0.0f;  // root motion, degrees per second about the up axis
    // Root motion from the clip's root node (its top translated node)
    // instead of `velocity`, which stays the fallback for clips without one.
    bool rootMotionFromClip = false;
    std::vector<AnimationEvent> events; // sorted by time
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1; // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    static constexpr int AnyState = -1;
    int from = AnyState; // state index, or AnyState
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f; // normalised time in the source state (1 = its clip's end)
    bool canTransitionToSelf = false; // from AnyState only
    float duration = 0.1f; // seconds of cross-fade from the source state's pose
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    bool Read(const nlohmann::json& document, std::string& error) override;

    int FindParameter(int32_t id) const;
    int FindState(std::string_view name) const;
};

} // namespace Engine
