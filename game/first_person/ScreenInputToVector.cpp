// The camera drag area: turns finger moves into drag distances in pixels.
#include "game/first_person/ScreenInputToVector.h"

#include "engine/core/Reflect.h"
#include "engine/input/Input.h"
#include "engine/ui/PointerEvent.h"

namespace Systems::FirstPerson::Scripts {

// Sets the reference for the first drag: a press at (100, 200) and a move to (110, 195) raise (10,
// -5, 0).
void ScreenInputToVector::OnPointerDown(const Engine::PointerEvent& event) { m_last = event.position; }

void ScreenInputToVector::OnDrag(const Engine::PointerEvent& event) {
    const Engine::Vector2 pos = event.position;
    OnVectorChanged.Raise(Engine::Vector3(pos.x - m_last.x, pos.y - m_last.y, 0.0f));
    // Moved up after each notice, so the distances are steps that add up to the whole drag, not
    // totals since the press.
    m_last = pos;
}

void ScreenInputToVector::OnEndDrag(const Engine::PointerEvent& /*event*/) { m_last = Engine::Vector2(0.0f); }

void ScreenInputToVector::OnPointerUp(const Engine::PointerEvent& /*event*/) {
    // Cleared before the event, so listeners run with the drag state already reset.
    m_last = Engine::Vector2(0.0f);
    PointerWasRelease.Raise();
}

// The same notice as a drag, so the look keeps the camera's sensitivity and
// its tilt limit; a drag and the stick together simply both turn the view.
void ScreenInputToVector::OnFrame() {
    const Engine::Vector2 stick = Engine::Input::GamepadStick(true);
    if (stick.x == 0.0f && stick.y == 0.0f) return;
    OnVectorChanged.Raise(Engine::Vector3(stick * StickPixelsPerFrame, 0.0f));
}

} // namespace Systems::FirstPerson::Scripts

NODRETH_COMPONENT(Systems::FirstPerson::Scripts::ScreenInputToVector) {}
