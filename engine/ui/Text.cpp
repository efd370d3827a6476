/*
 * Stores the words, reports each set to the trace when tracing is on, and registers the
 * component's fields and the anchor names for reflection.
 */
#include "engine/ui/Text.h"

#include "engine/core/Reflect.h"

#include "engine/core/Trace.h"

namespace Engine {

void Text::SetText(std::string text) {
    m_text = std::move(text);
    // Checking Enabled first avoids building the object's path for nothing. The trace reads m_text
    // because the parameter has been moved from.
    if (Trace::Enabled(GetWorld())) Trace::Emit(GetWorld(), "text", {{"object", Object().Path()}, {"text", m_text}});
}

} // namespace Engine

// The numbers must match the enum's declaration order, row * 3 + column: LowerCenter is 2 * 3 + 1
// = 7.
[[maybe_unused]] static const bool kTextAnchorRegistered = Engine::RegisterEnum<Engine::TextAnchor>(
    "TextAnchor", {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2},
                   {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                   {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});

NODRETH_COMPONENT(Engine::Text) {
    type.Field("text", &Engine::Text::m_text);
    type.Field("fontSize", &Engine::Text::fontSize).Unit("reference units").Between(1, 1000); // larger draws nothing at all on any screen
    type.Field("color", &Engine::Text::color);
    type.Field("alignment", &Engine::Text::alignment);
    type.Field("raycastTarget", &Engine::Text::raycastTarget);
    type.Field("bestFit", &Engine::Text::bestFit);
    type.Field("minFontSize", &Engine::Text::minFontSize).Unit("reference units").Between(1, 1000);
    type.Method("SetText", &Engine::Text::SetText);
}
