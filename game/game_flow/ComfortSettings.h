// The settings beside the camera and breathing ones, in the same panel and
// the same preference store: the volumes, captions for sounds, and the
// brightness, calibrated on a card with a barely visible symbol.
//
// Like the panel's own settings nothing is cached: every accessor reads the
// store and every control writes it at once, and the mixer and the picture's
// exposure follow at once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

#include <cstdint>

namespace Preferences {

class ComfortSettings final : public Engine::Component {
    NODRETH_REFLECTED
public:
    // ---- Designer fields ------------------------------------------------
    Engine::Ref<Engine::Slider> m_masterVolumeSlider;  // 0..100
    Engine::Ref<Engine::Slider> m_musicVolumeSlider;   // 0..100
    Engine::Ref<Engine::Slider> m_effectsVolumeSlider; // 0..100
    Engine::Ref<Engine::Toggle> m_captionsToggle;
    Engine::Ref<Engine::Slider> m_brightnessSlider;     // 0..100, on the calibration card
    Engine::Ref<Engine::SceneObject> m_calibrationPanel; // the card; hidden until opened
    bool m_calibrateOnFirstStart = false; // the menu's: the card opens until brightness is first set

    // Store keys, beside the camera's and the breathing's.
    static constexpr const char* MasterVolumeKey = "MasterVolume";
    static constexpr const char* MusicVolumeKey = "MusicVolume";
    static constexpr const char* EffectsVolumeKey = "EffectsVolume";
    static constexpr const char* CaptionsKey = "Captions";
    static constexpr const char* BrightnessKey = "Brightness"; // absent until the card is first closed
    static constexpr int32_t DefaultVolume = 100;
    static constexpr int32_t DefaultBrightness = 50;

    // True only for a stored 1 (off by default).
    static bool CaptionsOn();
    static int32_t Brightness();
    // 0 halves the light, 50 leaves it, 100 doubles it: the house stays dark
    // by design and recognisable at both ends.
    static float ExposureFor(int32_t brightness);

    void SetMasterVolume(float value);
    void SetMusicVolume(float value);
    void SetEffectsVolume(float value);
    void SetCaptions(bool on);
    void SetBrightness(float value);
    void OpenCalibration();
    // Stores the brightness shown (so the first start's card is done with).
    void CloseCalibration();

    void OnFirstFrame() override;

private:
    // The mixer's volumes and the picture's exposure from the store.
    void Apply();
    float AppliedExposure() const;
    static float Volume(const char* key);
};

} // namespace Preferences
