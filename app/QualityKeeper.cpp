/*
 * Applies the stored graphics quality before a frame; while none is stored and measuring is
 * allowed, frame times feed a probe until it picks one, and storing that pick ends the measuring.
 */
#include "app/QualityKeeper.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace App {

void QualityKeeper::BeforeFrame(Engine::World& world) const {
    if (!Engine::Prefs::HasKey(Engine::kGraphicsQualityKey)) return;
    // A stored number that maps to no preset changes nothing, yet its key still keeps measuring
    // off.
    if (auto quality = Engine::QualityFromStored(Engine::Prefs::GetInt(Engine::kGraphicsQualityKey)))
        world.Service<Engine::GraphicsSettings>().SetQuality(*quality);
}

bool QualityKeeper::Measuring() const { return m_measure && !Engine::Prefs::HasKey(Engine::kGraphicsQualityKey); }

void QualityKeeper::AfterFrame(Engine::World& world, double milliseconds) {
    if (!Measuring()) return;
    const std::optional<Engine::GraphicsQuality> chosen = m_probe.Add(milliseconds);
    if (!chosen) return;
    Engine::Prefs::SetInt(Engine::kGraphicsQualityKey, static_cast<int32_t>(*chosen));
    world.Service<Engine::GraphicsSettings>().SetQuality(*chosen);
    // Indexed by the preset's number, so a new preset needs its name here.
    static const char* const names[] = {"Low", "Medium", "High"};
    Engine::Log::Info(std::string("graphics quality ") + names[static_cast<int>(*chosen)] + " after measuring the first frames");
}

} // namespace App
