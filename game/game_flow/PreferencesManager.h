// Keeps the player's settings in the preference store and binds the settings panel to them.
//
// Nothing is cached: every accessor reads the store and every setter writes
// it at once, so the panel, the camera and the breathing always agree.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Instance.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

#include <cstdint>

namespace Preferences {

class PreferencesManager final : public Engine::Component {
public:
    // Designer fields.
    Engine::Ref<Engine::SceneObject> m_configurationPanel; // hidden until opened
    Engine::Ref<Engine::Slider> m_cameraSensXSlider;
    Engine::Ref<Engine::Slider> m_cameraSensYSlider;
    Engine::Ref<Engine::Toggle> m_breathingToggle;
    // Optional: the graphics quality, 0 Low .. 2 High in whole steps. Its key
    // stays absent until the first start has measured the device or the player moves it.
    Engine::Ref<Engine::Slider> m_graphicsQualitySlider;

    // Store keys and the defaults written on the first run.
    static constexpr const char* CameraSensXKey = "CameraSensX";
    static constexpr const char* CameraSensYKey = "CameraSensY";
    static constexpr const char* PlayerBreathingsKey = "PlayerBreathings";
    static constexpr const char* HasFinishGameKey = "HasFinishGame";
    static constexpr int32_t DefaultCameraSens = 20;
    static constexpr int32_t DefaultPlayerBreathings = 1;

    static inline Engine::ManagerInstance<PreferencesManager> Instance;

    int32_t CameraSensibilityX() const;
    int32_t CameraSensibilityY() const;
    // True only for a stored 1.
    bool PlayerBreathings() const;
    // True once the key exists, whatever it holds.
    bool PlayerHasFinishTheGame() const;
    // True stores the mark; false leaves it as it is (finishing is never undone).
    void PlayerHasFinishTheGame(bool finished);

    // Slider values are rounded to the nearest integer, halves to even.
    void SetSensibilityX(float _sens);
    void SetSensibilityY(float _sens);
    void SetPlayerBreathings(bool _enable);
    // Stores the slider's value rounded and kept to 0..2 under "GraphicsQuality".
    void SetGraphicsQuality(float quality);
    void OpenConfiguration();

    // A slider's float as the integer the store keeps (halves to even;
    // values beyond the 32-bit range stop at its ends).
    static int32_t RoundSensibility(float value);

    void OnCreated() override;
    void OnFirstFrame() override;
};

} // namespace Preferences
