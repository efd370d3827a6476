/*
 * Keeps a number inside its range and the fill and handle anchors in step with it. Setters and
 * pointer input all go through Set, which constrains the value, stores it, moves the visuals and
 * then notifies if asked. Pointer positions are first turned into a 0..1 share of the slider's
 * width.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Reflect.h"

#include "engine/ui/PointerEvent.h"

#include <algorithm>

namespace Engine {

Slider::Slider() { onValueChanged.SetTraceName(this, "onValueChanged"); }

float Slider::Constrained(float value) const {
    // Sorting the bounds lets a reversed range, such as 10 to 0, clamp correctly.
    const float lo = std::min(m_minValue, m_maxValue);
    const float hi = std::max(m_minValue, m_maxValue);
    float v = value >= lo ? std::min(value, hi) : lo; // NaN lands on the minimum
    if (m_wholeNumbers) v = static_cast<float>(Math::RoundToInt(v));
    return v;
}

void Slider::Set(float value, bool notify) {
    const float v = Constrained(value);
    // Compared after constraining, so dragging on past the end does not notify again.
    if (v == m_value) return;
    m_value = v;
    // Done before the listeners run, so they find the value and the anchors already up to date.
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(v);
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::SetMinValue(float value) {
    m_minValue = value;
    Set(m_value, true);
    // Needed even when the value stays: 5 in 0..10 sits at 0.5, but at 0.33 once the minimum is
    // 2.5.
    UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
    m_maxValue = value;
    Set(m_value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
    m_wholeNumbers = whole;
    Set(m_value, true);
}

float Slider::NormalizedValue() const {
    // Avoids dividing by zero. A reversed range still works: 7.5 in 10..0 is -2.5 / -10 = 0.25.
    if (m_maxValue == m_minValue) return 0.0f;
    return Math::Clamp01((m_value - m_minValue) / (m_maxValue - m_minValue));
}

void Slider::SetNormalizedValue(float t) { Set(Math::Lerp(m_minValue, m_maxValue, t), true); }

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    if (RectTransform* fill = fillRect.TryGet()) {
        fill->anchorMin.x = 0.0f;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.TryGet()) {
        handle->anchorMin.x = t;
        handle->anchorMax.x = t;
    }
}

void Slider::OnCreated() {
    // Designer data may hold a value outside the range: show the nearest allowed one.
    Set(m_value, false);
    // Set returns early when the loaded value is already allowed, so the anchors are placed here
    // in any case.
    UpdateVisuals();
}

void Slider::FollowPointer(const PointerEvent& event) {
    if (!interactable) return;
    Ref<RectTransform> rect = Object().FindComponent<RectTransform>();
    if (!rect) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, event.position, event.pressEventCamera, local))
        return;
    const UiRect r = rect->Rect();
    if (r.size.x <= 0.0f) return;
    // Local x is measured from the pivot, hence the subtraction: with a width of 200 and a centred
    // pivot, x = 50 gives (50 + 100) / 200 = 0.75.
    SetNormalizedValue((local.x - r.min.x) / r.size.x);
}

void Slider::OnPointerDown(const PointerEvent& event) { FollowPointer(event); }
void Slider::OnDrag(const PointerEvent& event) { FollowPointer(event); }

} // namespace Engine

NODRETH_COMPONENT(Engine::Slider) {
    type.Field("minValue", &Engine::Slider::m_minValue).AnyValue();
    type.Field("maxValue", &Engine::Slider::m_maxValue).AnyValue();
    type.Field("wholeNumbers", &Engine::Slider::m_wholeNumbers);
    type.Field("value", &Engine::Slider::m_value).AnyValue();
    type.Field("onValueChanged", &Engine::Slider::onValueChanged);
    type.Field("interactable", &Engine::Slider::interactable);
    type.Field("fillRect", &Engine::Slider::fillRect);
    type.Field("handleRect", &Engine::Slider::handleRect);
    type.Method("SetValue", &Engine::Slider::SetValue);
    type.Method("SetValueWithoutNotify", &Engine::Slider::SetValueWithoutNotify);
    type.Method("SetNormalizedValue", &Engine::Slider::SetNormalizedValue);
}
