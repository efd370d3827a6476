// Plays an animation controller on its object: keeps the parameter values
// that gameplay sets, walks the controller's transitions, advances the
// current state's clip time at the playback speed, calls the registered
// methods that the clip's timeline events name (footfalls), and moves the
// object by the clip's root motion when that is switched on.
//
// Each frame, in the animator's OnFrame: (1) at most one transition is taken
// (transitions from any state first, then those of the current state, each
// in controller order; a trigger that a taken transition tested is reset);
// (2) the clip time advances by Time::DeltaTime() x speed x the state's
// speed; (3) events whose times were passed fire, in time order, once per
// pass over them (a looping clip fires them again on each loop); (4) root
// motion for that time moves the object; (5) the state's clip is sampled
// onto the transforms it animates (bones of the object's model, or the
// children a JSON clip names), cross-faded from the previous state's pose
// for the taken transition's duration. A playback speed of 0 freezes the
// clip: no time passes, no event fires, nothing moves.
#pragma once

#include "engine/animation/AnimatorController.h"
#include "engine/assets/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Animator;

// A component that takes the animator's root motion itself (a character
// mover that slides along walls, a navigation agent) implements this; the
// animator then leaves the transform alone and hands it the motion.
class RootMotionReceiver {
public:
    virtual ~RootMotionReceiver() = default;
    // `deltaPosition` in world units, `deltaRotation` to apply on the left of
    // the object's world rotation; both for this frame.
    virtual void OnAnimatorMove(Animator& animator, Vector3 deltaPosition, Quaternion deltaRotation) = 0;
};

class Animator : public Component {
public:
    Ref<AnimatorController> controller;
    float speed = 1.0f;          // playback speed, 0 or more (0 freezes)
    bool applyRootMotion = false; // the clips' own motion moves the object

    // The stable name-to-identifier function (32-bit FNV-1a): the same name
    // gives the same identifier in every run and on every machine.
    static int32_t StringToHash(std::string_view name);

    // Bool and trigger parameters share their storage: SetBool and
    // SetTrigger/ResetTrigger work on either kind; only a trigger is reset
    // by the transition that consumes it. A parameter that does not exist,
    // or is of another kind, logs a warning; reading it gives the default.
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value, name); }
    void SetBool(int32_t id, bool value) { SetBool(id, value, {}); }
    bool GetBool(std::string_view name) { return GetBool(StringToHash(name), name); }
    bool GetBool(int32_t id) { return GetBool(id, {}); }
    void SetTrigger(std::string_view name) { SetBool(StringToHash(name), true, name); }
    void SetTrigger(int32_t id) { SetBool(id, true, {}); }
    void ResetTrigger(std::string_view name) { SetBool(StringToHash(name), false, name); }
    void ResetTrigger(int32_t id) { SetBool(id, false, {}); }
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value, name); }
    void SetFloat(int32_t id, float value) { SetFloat(id, value, {}); }
    float GetFloat(std::string_view name) { return GetFloat(StringToHash(name), name); }
    float GetFloat(int32_t id) { return GetFloat(id, {}); }
    void SetInteger(std::string_view name, int32_t value) { SetInteger(StringToHash(name), value, name); }
    void SetInteger(int32_t id, int32_t value) { SetInteger(id, value, {}); }
    int32_t GetInteger(std::string_view name) { return GetInteger(StringToHash(name), name); }
    int32_t GetInteger(int32_t id) { return GetInteger(id, {}); }

    // Jumps to a state, clip time at `normalizedTime` (0 = its start).
    void Play(std::string_view state, float normalizedTime = 0.0f);
    // Current state's name; empty without a controller.
    std::string_view CurrentState();
    bool IsInState(std::string_view state) { return CurrentState() == state; }
    // Seconds into the current clip (wrapped for looping clips).
    float StateTime() { Bind(); return static_cast<float>(m_time); }
    // Time in the current state over its clip's length (not wrapped).
    float NormalizedTime();
    // The current state's share of the pose, 0 to 1: below 1 while a
    // transition cross-fades from the previous state.
    float TransitionWeight() const;
    // The clip the current state plays, or nullptr (a plain label).
    const AnimationClip* CurrentClip();
    // Root motion of the last frame, applied or not.
    Vector3 DeltaPosition() const { return m_deltaPosition; }
    Quaternion DeltaRotation() const { return m_deltaRotation; }

    // One animation update of `deltaTime` seconds of game time (before the
    // playback speed). OnFrame calls it with the frame's scaled time.
    void Advance(float deltaTime);
    // Back to the controller's defaults and its default state.
    void Rebind();

    void OnFrame() override;

private:
    struct Value {
        int32_t id;
        AnimatorParameterType type;
        float f;
        int32_t i;
        bool b;
    };

    void Bind(); // (re)binds when the controller field changed
    Value* FindValue(int32_t id, std::string_view name, const char* use);
    void SetBool(int32_t id, bool value, std::string_view name);
    bool GetBool(int32_t id, std::string_view name);
    void SetFloat(int32_t id, float value, std::string_view name);
    float GetFloat(int32_t id, std::string_view name);
    void SetInteger(int32_t id, int32_t value, std::string_view name);
    int32_t GetInteger(int32_t id, std::string_view name);
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void TakeTransitions();
    void EnterState(int state, double time);
    void FireEvents(const AnimatorState& state, double from, double to, bool includeEnd);
    void FireEvent(const AnimatorState& state, const AnimationEvent& event);
    void MoveRoot(Vector3 velocity, float turnRate, double seconds, const Vector3* clipMotion);

    // ---- Clips bound to this object's transforms
    struct Target {
        Ref<Transform> transform;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    struct BoundClip {
        std::shared_ptr<AnimationClip> clip; // held: a JSON clip may be held by nothing else
        std::vector<int> targets;            // per channel, into m_targets (-1: no such object)
        int root = -1;                       // the channel root motion comes from, or -1
        double length = 1.0;                 // the state's length
    };
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    void BindClips();
    double Length(int state) const { return m_clips.empty() ? 1.0 : m_clips[static_cast<size_t>(state)].length; }
    void SamplePose(int state, double time, std::vector<Pose>& pose) const;
    void ApplyPose();
    Vector3 RootPosition(int state, double time) const;

    const AnimatorController* m_bound = nullptr; // what m_values were built from
    std::shared_ptr<LifeToken> m_boundLife;
    std::vector<Value> m_values;
    int m_state = -1;
    double m_time = 0.0;    // in the current clip, wrapped when it loops
    double m_elapsed = 0.0; // in the current state, not wrapped
    uint32_t m_stateGeneration = 0; // changes on every state entry
    bool m_warnedNoController = false;
    std::vector<std::string> m_warnedNoReceiver;
    std::vector<BoundClip> m_clips; // per state of the bound controller
    std::vector<Target> m_targets;
    std::vector<Pose> m_pose, m_fromPose; // kept between frames: no allocation per frame
    int m_fromState = -1;                 // the state faded from, -1 when no fade runs
    double m_fromTime = 0.0;
    float m_fadeDuration = 0.0f, m_fadeElapsed = 0.0f;
    Vector3 m_deltaPosition{0.0f};
    Quaternion m_deltaRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace Engine
