/*
 * Works out how many screen pixels one reference unit takes and places the canvas by it.
 * ScaleFactor feeds both Rect, which gives the screen's size in reference units, and
 * ApplyToTransform, which puts that scale on a root transform. Enabling places the canvas first
 * and then adds it to the UiService; disabling removes it.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Reflect.h"
#include "engine/input/Input.h"
#include "engine/ui/UiService.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float Canvas::ScaleFactor() const {
    if (!scaleWithScreenSize) return 1.0f;
    const Vector2 screen = Input::ScreenSize();
    // An empty size would mean a division by zero or a logarithm of zero; scale 1 also keeps the
    // division in Rect valid.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
        return 1.0f;
    if (screenMatchMode == ScreenMatchMode::Expand)
        return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    // Blending in log space keeps a screen twice as wide and half as tall at scale 1 for a match of 0.5.
    const float byWidth = std::log2(screen.x / referenceResolution.x);
    const float byHeight = std::log2(screen.y / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // On a 2560x720 screen the logs are 1 and 0 for a 1280x720 reference; a match of 0.5 gives
    // 2^0.5, about 1.41.
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

UiRect Canvas::Rect() const {
    UiRect r;
    r.size = Input::ScreenSize() / ScaleFactor();
    r.min = -r.size * 0.5f;
    return r;
}

void Canvas::ApplyToTransform() {
    Transform& transform = GetTransform();
    if (transform.Parent()) return; // a nested canvas follows its parent
    const Vector2 screen = Input::ScreenSize();
    const float scale = ScaleFactor();
    transform.SetLocalPosition(Vector3(screen * 0.5f, 0.0f));
    transform.SetLocalRotation(Math::Identity());
    transform.SetLocalScale(Vector3(scale, scale, 1.0f));
}

void Canvas::OnEnabled() {
    ApplyToTransform();
    GetWorld().Service<UiService>().AddCanvas(*this);
}

void Canvas::OnDisabled() {
    // With no UiService in the world there is no list to leave, so nothing is done.
    if (UiService* ui = GetWorld().FindService<UiService>()) ui->RemoveCanvas(*this);
}

} // namespace Engine

[[maybe_unused]] static const bool kScreenMatchModeRegistered = Engine::RegisterEnum<Engine::ScreenMatchMode>(
    "ScreenMatchMode", {{"Expand", 0}, {"MatchWidthOrHeight", 1}});

NODRETH_COMPONENT(Engine::Canvas) {
    type.Field("sortOrder", &Engine::Canvas::sortOrder).AnyValue();
    type.Field("referenceResolution", &Engine::Canvas::referenceResolution);
    type.Field("scaleWithScreenSize", &Engine::Canvas::scaleWithScreenSize);
    type.Field("screenMatchMode", &Engine::Canvas::screenMatchMode);
    type.Field("matchWidthOrHeight", &Engine::Canvas::matchWidthOrHeight).Between(0, 1);
}
