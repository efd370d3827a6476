/*
 * Passes the player's settings between the preference store and the settings panel. The first
 * frame fills in missing defaults, puts the stored values on the controls and only then connects
 * the listeners; from there a moved control runs its setter, which writes the store. Slider floats
 * go through one static rounding helper on the way, which needs no instance and so serves other
 * classes too.
 */
#include "game/game_flow/PreferencesManager.h"

#include "engine/core/Reflect.h"

#include "engine/math/Math.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/GraphicsQuality.h"

#include <algorithm>

#include <cmath>
#include <limits>

namespace Preferences {

int32_t PreferencesManager::CameraSensibilityX() const { return Engine::Prefs::GetInt(CameraSensXKey); }
int32_t PreferencesManager::CameraSensibilityY() const { return Engine::Prefs::GetInt(CameraSensYKey); }
// An absent key falls back to the store's own default here, so the default of 1 counts only once
// the first frame has written it.
bool PreferencesManager::PlayerBreathings() const { return Engine::Prefs::GetInt(PlayerBreathingsKey) == 1; }
bool PreferencesManager::PlayerHasFinishTheGame() const { return Engine::Prefs::HasKey(HasFinishGameKey); }

void PreferencesManager::PlayerHasFinishTheGame(bool finished) {
    if (finished) Engine::Prefs::SetInt(HasFinishGameKey, 1);
}

// The order of the checks matters: NaN compares false with everything, so it would slip past both
// range tests and reach the conversion if it were not caught first.
int32_t PreferencesManager::RoundSensibility(float value) {
    // Halves go to the even neighbour (the maths layer rounds that way); the
    // clamp keeps a wild slider range from overflowing the integer.
    if (std::isnan(value)) return 0;
    // The lowest 32-bit integer is a power of two, so the float holds it exactly. The highest,
    // 2147483647, has no exact float, which is why the upper test uses 2^31 with >= instead.
    constexpr float lowest = static_cast<float>(std::numeric_limits<int32_t>::min());
    constexpr float beyond = 2147483648.0f; // 2^31, the first float past the top
    if (value <= lowest) return std::numeric_limits<int32_t>::min();
    if (value >= beyond) return std::numeric_limits<int32_t>::max();
    // Only values strictly between the two ends get here, and the largest float below 2^31 is
    // 2147483520, so the result fits. For example, 20.5 gives 20 and 21.5 gives 22.
    return Engine::Math::RoundToInt(value);
}

void PreferencesManager::SetSensibilityX(float _sens) { Engine::Prefs::SetInt(CameraSensXKey, RoundSensibility(_sens)); }
void PreferencesManager::SetSensibilityY(float _sens) { Engine::Prefs::SetInt(CameraSensYKey, RoundSensibility(_sens)); }
void PreferencesManager::SetPlayerBreathings(bool _enable) { Engine::Prefs::SetInt(PlayerBreathingsKey, _enable ? 1 : 0); }

void PreferencesManager::SetGraphicsQuality(float quality) {
    // Rounded first, then clamped: 1.6 stores 2, while 2.7 rounds to 3 and is brought back to 2.
    // NaN ends up as 0.
    Engine::Prefs::SetInt(Engine::kGraphicsQualityKey, std::clamp(RoundSensibility(quality), 0, 2));
}

void PreferencesManager::OpenConfiguration() { m_configurationPanel->SetActive(true); }

void PreferencesManager::OnCreated() { Instance.Set(*this); }

void PreferencesManager::OnFirstFrame() {
    const std::pair<const char*, int32_t> defaults[] = {
        {CameraSensXKey, DefaultCameraSens},
        {CameraSensYKey, DefaultCameraSens},
        {PlayerBreathingsKey, DefaultPlayerBreathings},
    };
    // Only absent keys are written, so a player's choice survives later starts, even a sensitivity
    // of 0 or breathing turned off. This has to come before the controls are filled, or a first
    // run would not show the defaults.
    for (const auto& [key, value] : defaults)
        if (!Engine::Prefs::HasKey(key)) Engine::Prefs::SetInt(key, value);

    // Shown quietly and only then listened to, so that showing the stored
    // values never writes them back (a slider's range would clip them).
    m_cameraSensXSlider->SetValueWithoutNotify(static_cast<float>(CameraSensibilityX()));
    m_cameraSensYSlider->SetValueWithoutNotify(static_cast<float>(CameraSensibilityY()));
    m_breathingToggle->SetIsOnWithoutNotify(PlayerBreathings());

    m_cameraSensXSlider->onValueChanged.AddListener(this, &PreferencesManager::SetSensibilityX);
    m_cameraSensYSlider->onValueChanged.AddListener(this, &PreferencesManager::SetSensibilityY);
    m_breathingToggle->onValueChanged.AddListener(this, &PreferencesManager::SetPlayerBreathings);

    if (m_graphicsQualitySlider) {
        // High until the first start's measurement has stored a choice.
        const int32_t stored = Engine::Prefs::GetInt(Engine::kGraphicsQualityKey, static_cast<int32_t>(Engine::GraphicsQuality::High));
        // The clamp affects only what is shown: a stored 5 puts the slider at 2, and the store
        // keeps its 5 until the setter runs.
        m_graphicsQualitySlider->SetValueWithoutNotify(static_cast<float>(std::clamp(stored, 0, 2)));
        m_graphicsQualitySlider->onValueChanged.AddListener(this, &PreferencesManager::SetGraphicsQuality);
    }
}

} // namespace Preferences

NODRETH_COMPONENT(Preferences::PreferencesManager) {
    using P = Preferences::PreferencesManager;
    type.Field("m_configurationPanel", &P::m_configurationPanel);
    type.Field("m_cameraSensXSlider", &P::m_cameraSensXSlider);
    type.Field("m_cameraSensYSlider", &P::m_cameraSensYSlider);
    type.Field("m_breathingToggle", &P::m_breathingToggle);
    type.Field("m_graphicsQualitySlider", &P::m_graphicsQualitySlider);
    type.Method("SetSensibilityX", &P::SetSensibilityX);
    type.Method("SetSensibilityY", &P::SetSensibilityY);
    type.Method("SetPlayerBreathings", &P::SetPlayerBreathings);
    type.Method("SetGraphicsQuality", &P::SetGraphicsQuality);
    type.Method("OpenConfiguration", &P::OpenConfiguration);
    // The getter and the setter share this name, so the cast picks the overload taking a bool; a
    // plain member pointer would be ambiguous.
    type.Method("PlayerHasFinishTheGame", static_cast<void (P::*)(bool)>(&P::PlayerHasFinishTheGame));
    type.State("CameraSensibilityX", &Preferences::PreferencesManager::CameraSensibilityX);
    type.State("CameraSensibilityY", &Preferences::PreferencesManager::CameraSensibilityY);
    type.State("PlayerBreathings", &Preferences::PreferencesManager::PlayerBreathings);
}
