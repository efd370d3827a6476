// Follows the corners of a Detour path at the agent's speed, turning the
// object towards where it walks.
#include "engine/navigation/NavigationAgent.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationWorld.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
float FlatDistance(Vector3 a, Vector3 b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }
} // namespace

// Compares the target with m_planned, not with the last target asked for, so small moves add up: a
// target drifting 0.1 a call keeps the path until it is more than 0.3 from the planned point, and
// then Replan runs.
bool NavigationAgent::SetDestination(Vector3 target) {
    NavigationWorld& nav = GetWorld().Service<NavigationWorld>();
    const bool meshChanged = nav.MeshVersion() != m_meshVersion;
    // The 1e-3 matches the arrival test in OnFrame, so an agent that has stopped there counts as
    // having used up its path.
    const bool usedUp = m_corners.empty() || RemainingDistance() <= std::max(m_stoppingDistance, 0.0f) + 1e-3f;
    m_destination = target;
    // After arrival even a move within kReplanDistance needs a new path, or the agent would stand
    // short of the target. Repeating the same target at rest starts no new search.
    if (m_hasDestination && !meshChanged && glm::distance(target, m_planned) <= kReplanDistance &&
        !(usedUp && glm::distance(target, m_planned) > 1e-4f))
        return true; // near enough to what the path leads to
    // Stays set when planning fails, so that OnFrame plans again once a new mesh is installed.
    m_hasDestination = true;
    return Replan();
}

// Notes the mesh version and target before searching, so OnFrame does not repeat a failed search
// every frame. The result goes into a local path, which leaves the old corners and m_next
// untouched on failure.
bool NavigationAgent::Replan() {
    NavigationWorld& nav = GetWorld().Service<NavigationWorld>();
    m_meshVersion = nav.MeshVersion();
    m_planned = m_destination;
    const Vector3 feet = GetTransform().Position() - Vector3(0.0f, m_baseOffset, 0.0f);
    NavigationPath path;
    ++m_replans;
    if (!nav.FindPath(feet, m_destination, path)) return false;
    m_corners = std::move(path.corners);
    m_partial = path.partial;
    // The first corner is where the agent stands (snapped to the mesh).
    m_next = m_corners.size() > 1 ? 1 : 0;
    return true;
}

void NavigationAgent::OnCreated() { GetWorld().Service<NavigationWorld>(); }

void NavigationAgent::ResetPath() {
    m_corners.clear();
    m_next = 0;
    m_hasDestination = false;
    m_velocity = Vector3(0.0f);
    m_currentSpeed = 0.0f;
}

// Adds the leg to the current corner and the legs after it: 2 to the corner and 3 beyond give 5.
// On a partial path this measures to the path's end, not to the destination.
float NavigationAgent::RemainingDistance() const {
    if (m_corners.empty() || m_next >= m_corners.size()) return 0.0f;
    const Vector3 feet = GetTransform().Position() - Vector3(0.0f, m_baseOffset, 0.0f);
    float total = glm::distance(feet, m_corners[m_next]);
    for (size_t i = m_next + 1; i < m_corners.size(); ++i) total += glm::distance(m_corners[i - 1], m_corners[i]);
    return total;
}

bool NavigationAgent::Warp(Vector3 point) {
    Vector3 onMesh;
    if (!GetWorld().Service<NavigationWorld>().SamplePosition(point, 2.0f, onMesh)) return false;
    GetTransform().SetPosition(onMesh + Vector3(0.0f, m_baseOffset, 0.0f));
    ResetPath();
    return true;
}

// Corners and destination survive, so the agent picks up the same path from a standstill.
void NavigationAgent::OnDisabled() {
    m_velocity = Vector3(0.0f);
    m_currentSpeed = 0.0f;
}

void NavigationAgent::OnFrame() {
    const float dt = Time::DeltaTime();
    if (isStopped || !m_hasDestination || dt <= 0.0f) {
        m_velocity = Vector3(0.0f);
        m_currentSpeed = 0.0f;
        return;
    }
    NavigationWorld& nav = GetWorld().Service<NavigationWorld>();
    if (nav.MeshVersion() != m_meshVersion && !Replan()) return;
    if (m_corners.empty() || m_next >= m_corners.size()) {
        m_velocity = Vector3(0.0f);
        return;
    }
    Transform& t = GetTransform();
    Vector3 feet = t.Position() - Vector3(0.0f, m_baseOffset, 0.0f);
    const float remaining = RemainingDistance();
    const float toStop = remaining - std::max(m_stoppingDistance, 0.0f);
    if (toStop <= 1e-3f) {
        m_velocity = Vector3(0.0f);
        m_currentSpeed = 0.0f;
        return; // arrived: keeps the path until the destination moves
    }

    // Speed: accelerate to the top speed, brake to stop where the path allows.
    float desired = m_speed;
    // The speed from which m_acceleration can still stop within toStop, v = sqrt(2ad): at 8 and
    // 0.25 units left it is 2. With a top speed of 3.5 braking begins about 0.77 units out.
    if (m_autoBraking && m_acceleration > 0.0f) desired = std::min(desired, std::sqrt(2.0f * m_acceleration * toStop));
    const float change = m_acceleration * dt;
    m_currentSpeed = m_acceleration > 0.0f ? std::clamp(desired, m_currentSpeed - change, m_currentSpeed + change)
                                           : desired;
    m_currentSpeed = std::max(m_currentSpeed, 0.0f);
    float budget = std::min(m_currentSpeed * dt, toStop);

    const Vector3 before = feet;
    // One frame's travel may pass several corners: a budget of 1 with 0.4 to the corner leaves 0.6
    // for the next leg. A zero-length leg takes the first branch, so the division has a positive
    // leg. At the last corner m_next stays put, keeping it a valid index.
    while (budget > 0.0f && m_next < m_corners.size()) {
        const Vector3 corner = m_corners[m_next];
        const float leg = glm::distance(feet, corner);
        if (leg <= budget) {
            feet = corner;
            budget -= leg;
            if (m_next + 1 < m_corners.size()) ++m_next;
            else break;
        } else {
            feet += (corner - feet) * (budget / leg);
            budget = 0.0f;
        }
    }
    m_velocity = (feet - before) / dt;
    t.SetPosition(feet + Vector3(0.0f, m_baseOffset, 0.0f));

    // Turn towards the way it walks, at most the angular speed.
    const Vector3 flat(m_velocity.x, 0.0f, m_velocity.z);
    // A vertical or tiny step gives no heading, and normalising a zero `flat` would yield NaN.
    if (FlatDistance(before, feet) > 1e-5f) {
        const Quaternion goal = Math::LookRotation(glm::normalize(flat), Math::Up);
        const Quaternion now = t.Rotation();
        const float angle = Math::Angle(now, goal);
        const float step = m_angularSpeed * dt;
        // Slerp takes a fraction of the turn: 120 degrees a second over 0.02 s is 2.4, so a 90
        // degree turn advances by 2.4 / 90.
        t.SetRotation(angle <= step || angle < 1e-3f ? goal : glm::slerp(now, goal, step / angle));
    }
}

} // namespace Engine

NODRETH_COMPONENT(Engine::NavigationAgent) {
    type.Field("m_speed", &Engine::NavigationAgent::m_speed).Unit("world units per second").AtLeast(0);
    type.Field("m_acceleration", &Engine::NavigationAgent::m_acceleration).Unit("world units per second squared").AtLeast(0);
    type.Field("m_angularSpeed", &Engine::NavigationAgent::m_angularSpeed).Unit("degrees per second").AtLeast(0);
    type.Field("m_stoppingDistance", &Engine::NavigationAgent::m_stoppingDistance).WorldUnits().AtLeast(0);
    type.Field("m_baseOffset", &Engine::NavigationAgent::m_baseOffset).WorldUnits().AnyValue();
    type.Field("m_autoBraking", &Engine::NavigationAgent::m_autoBraking);
    type.Field("isStopped", &Engine::NavigationAgent::isStopped);
    type.Method("ResetPath", &Engine::NavigationAgent::ResetPath);
}
