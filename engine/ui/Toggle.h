// An on/off switch (a check box). A tap flips it; setting it from code
// notifies onValueChanged when the state changes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/Image.h"

namespace Engine {

class Toggle final : public Component {
    NODRETH_REFLECTED
public:
    Toggle();

    SceneEventBool onValueChanged; // the new state
    bool interactable = true;
    Ref<Image> graphic;            // the check mark: drawn only while on

    bool IsOn() const { return m_isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnCreated() override;
    void OnPointerClick(const PointerEvent& event) override;

private:
    void Set(bool on, bool notify);
    void UpdateVisuals();
    bool m_isOn = true;
};

} // namespace Engine
