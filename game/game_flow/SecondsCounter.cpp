/*
 * Adds up frame times as a float and rounds only the total when it is read, so short frames still
 * count, with the rounding rule the settings use.
 */
#include "game/game_flow/SecondsCounter.h"

#include "engine/core/Reflect.h"

#include "engine/core/Time.h"
#include "game/game_flow/PreferencesManager.h"

int32_t SecondsCounter::SecondsLevelPlayed() const {
    return Preferences::PreferencesManager::RoundSensibility(currentSeconds);
}

void SecondsCounter::OnFrame() { currentSeconds += Engine::Time::DeltaTime(); }

NODRETH_COMPONENT(SecondsCounter) {
    type.Field("currentSeconds", &SecondsCounter::currentSeconds).Seconds().AnyValue();
    type.State("SecondsLevelPlayed", &SecondsCounter::SecondsLevelPlayed);
}
