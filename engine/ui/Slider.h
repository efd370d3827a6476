// A horizontal slider with a value between a minimum and a maximum.
// Setting the value from code notifies onValueChanged when the value
// changes, as dragging does; SetValueWithoutNotify is the quiet form.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Slider final : public Component {
    NODRETH_REFLECTED
public:
    Slider();

    SceneEventFloat onValueChanged; // the new value
    bool interactable = true;
    // Optional parts it keeps in step: the fill stretches from the left to
    // the value, the handle's anchors sit at the value.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float Value() const { return m_value; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float MinValue() const { return m_minValue; }
    float MaxValue() const { return m_maxValue; }
    void SetMinValue(float value);
    void SetMaxValue(float value);
    bool WholeNumbers() const { return m_wholeNumbers; }
    void SetWholeNumbers(bool whole);
    // The value as 0..1 of the range (0 when the range is empty).
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void OnCreated() override;
    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;

private:
    float Constrained(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void FollowPointer(const PointerEvent& event);

    float m_minValue = 0.0f;
    float m_maxValue = 1.0f;
    bool m_wholeNumbers = false; // values rounded to integers, halves to even
    float m_value = 0.0f;
};

} // namespace Engine
