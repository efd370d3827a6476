/*
 * Carries the settings between the panel's controls, the preference store and the engine. A moved
 * control calls its setter, which writes a whole number to the store; all but the captions setter
 * then call Apply, which reads the store back into the mixer and the exposure. OnFirstFrame fills
 * the controls before it listens to them, then applies once. Whether the brightness key exists
 * also tells if the first calibration is done, so writing it anywhere earlier would keep the card
 * from opening.
 */
#include "game/game_flow/ComfortSettings.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Reflect.h"
#include "engine/math/Math.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

namespace Preferences {

namespace {

// Makes any slider value a whole number from 0 to 100: 49.6 is stored as 50, 130 as 100. NaN would
// pass through the clamp and has no defined integer value, so it is caught first; infinities
// become 0 too.
int32_t Stored(float sliderValue) {
    if (!std::isfinite(sliderValue)) return 0;
    return Engine::Math::RoundToInt(std::clamp(sliderValue, 0.0f, 100.0f));
}

} // namespace

bool ComfortSettings::CaptionsOn() { return Engine::Prefs::GetInt(CaptionsKey) == 1; }

// Returned as stored, without a range check; ExposureFor does the clamping.
int32_t ComfortSettings::Brightness() { return Engine::Prefs::GetInt(BrightnessKey, DefaultBrightness); }

// Equal slider steps multiply the light by equal factors: 25 gives about 0.71, 75 about 1.41.
float ComfortSettings::ExposureFor(int32_t brightness) {
    const float b = static_cast<float>(std::clamp(brightness, 0, 100));
    return std::exp2((b - 50.0f) / 50.0f);
}

// Clamps on reading as well, so an out-of-range stored number cannot reach the mixer. A stored 80
// gives 0.8, which OnFirstFrame multiplies by 100 again for the slider.
float ComfortSettings::Volume(const char* key) {
    return static_cast<float>(std::clamp(Engine::Prefs::GetInt(key, DefaultVolume), 0, 100)) / 100.0f;
}

void ComfortSettings::SetMasterVolume(float value) {
    Engine::Prefs::SetInt(MasterVolumeKey, Stored(value));
    Apply();
}
void ComfortSettings::SetMusicVolume(float value) {
    Engine::Prefs::SetInt(MusicVolumeKey, Stored(value));
    Apply();
}
void ComfortSettings::SetEffectsVolume(float value) {
    Engine::Prefs::SetInt(EffectsVolumeKey, Stored(value));
    Apply();
}
// No Apply here, because neither the mixer nor the exposure depends on captions.
void ComfortSettings::SetCaptions(bool on) { Engine::Prefs::SetInt(CaptionsKey, on ? 1 : 0); }
// The first move of the slider creates the key, which already counts as calibrated.
void ComfortSettings::SetBrightness(float value) {
    Engine::Prefs::SetInt(BrightnessKey, Stored(value));
    Apply();
}

void ComfortSettings::OpenCalibration() { m_calibrationPanel->SetActive(true); }

void ComfortSettings::CloseCalibration() {
    // Covers a player who accepts the default without touching the slider: no setter has run, so
    // the key is written here or the card would open again next time. An existing value is left
    // alone.
    if (!Engine::Prefs::HasKey(BrightnessKey)) Engine::Prefs::SetInt(BrightnessKey, Stored(m_brightnessSlider->Value()));
    m_calibrationPanel->SetActive(false);
}

// Sets all four values whichever one changed, so every caller can use it without saying what it
// wrote.
void ComfortSettings::Apply() {
    auto& mixer = GetWorld().Service<Engine::AudioMixer>();
    mixer.masterVolume = Volume(MasterVolumeKey);
    mixer.musicVolume = Volume(MusicVolumeKey);
    mixer.effectsVolume = Volume(EffectsVolumeKey);
    GetWorld().Service<Engine::RenderWorld>().exposure = ExposureFor(Brightness());
}

float ComfortSettings::AppliedExposure() const {
    const auto* render = GetWorld().FindService<Engine::RenderWorld>();
    // Without a render world this reports 1, the exposure that brightness 50 gives.
    return render ? render->exposure : 1.0f;
}

void ComfortSettings::OnFirstFrame() {
    // An absent key reads as its default and nothing is written until the
    // player moves a control: a device keeps only what the player chose.
    const bool firstStart = !Engine::Prefs::HasKey(BrightnessKey);

    // Shown quietly, then listened to: showing writes nothing back.
    m_masterVolumeSlider->SetValueWithoutNotify(Volume(MasterVolumeKey) * 100.0f);
    m_musicVolumeSlider->SetValueWithoutNotify(Volume(MusicVolumeKey) * 100.0f);
    m_effectsVolumeSlider->SetValueWithoutNotify(Volume(EffectsVolumeKey) * 100.0f);
    m_captionsToggle->SetIsOnWithoutNotify(CaptionsOn());
    m_brightnessSlider->SetValueWithoutNotify(static_cast<float>(Brightness()));

    m_masterVolumeSlider->onValueChanged.AddListener(this, &ComfortSettings::SetMasterVolume);
    m_musicVolumeSlider->onValueChanged.AddListener(this, &ComfortSettings::SetMusicVolume);
    m_effectsVolumeSlider->onValueChanged.AddListener(this, &ComfortSettings::SetEffectsVolume);
    m_captionsToggle->onValueChanged.AddListener(this, &ComfortSettings::SetCaptions);
    m_brightnessSlider->onValueChanged.AddListener(this, &ComfortSettings::SetBrightness);

    // The quiet fill above ran no setter, so without this call the stored values would not take
    // effect until a control moved.
    Apply();
    if (m_calibrateOnFirstStart && firstStart) OpenCalibration();
}

} // namespace Preferences

NODRETH_COMPONENT(Preferences::ComfortSettings) {
    using C = Preferences::ComfortSettings;
    type.Field("m_masterVolumeSlider", &C::m_masterVolumeSlider);
    type.Field("m_musicVolumeSlider", &C::m_musicVolumeSlider);
    type.Field("m_effectsVolumeSlider", &C::m_effectsVolumeSlider);
    type.Field("m_captionsToggle", &C::m_captionsToggle);
    type.Field("m_brightnessSlider", &C::m_brightnessSlider);
    type.Field("m_calibrationPanel", &C::m_calibrationPanel);
    type.Field("m_calibrateOnFirstStart", &C::m_calibrateOnFirstStart);
    type.Method("SetMasterVolume", &C::SetMasterVolume);
    type.Method("SetMusicVolume", &C::SetMusicVolume);
    type.Method("SetEffectsVolume", &C::SetEffectsVolume);
    type.Method("SetCaptions", &C::SetCaptions);
    type.Method("SetBrightness", &C::SetBrightness);
    type.Method("OpenCalibration", &C::OpenCalibration);
    type.Method("CloseCalibration", &C::CloseCalibration);
    type.State("AppliedExposure", &C::AppliedExposure);
}
