/*
 * Computes UI rectangles from anchors and keeps each one's Transform in step with them. Sizes come
 * from recursion up the parents: Rect asks LocalRectOf for the parent's rectangle, which calls
 * Rect again until it meets a canvas, an object with neither component, or the root. Positions are
 * written separately by SyncWithParent, so WorldRect and the screen point mapping first run
 * SyncChain, or they would work from stale transforms.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"

#include <cmath>
#include <vector>

namespace Engine {

UiRect LocalRectOf(SceneObject& object) {
    // The canvas is asked first, so an object that carries both components offers the canvas's
    // rectangle.
    if (Ref<Canvas> canvas = object.FindComponent<Canvas>()) return canvas->Rect();
    if (Ref<RectTransform> rect = object.FindComponent<RectTransform>()) return rect->Rect();
    return {};
}

// The size is the anchors' span of the parent plus sizeDelta. With anchors 0 to 1, a parent 400
// wide and a sizeDelta of -20 the width is 380, and a pivot of 0.5 puts min.x at -190.
UiRect RectTransform::RectIn(const UiRect& parentLocalRect) const {
    UiRect r;
    r.size = (anchorMax - anchorMin) * parentLocalRect.size + sizeDelta;
    r.min = -pivot * r.size;
    return r;
}

UiRect RectTransform::Rect() {
    Transform* parent = GetTransform().Parent();
    return RectIn(parent ? LocalRectOf(parent->Object()) : UiRect{});
}

void RectTransform::SyncWithParent(const UiRect& parentLocalRect) {
    if (Object().FindComponent<Canvas>()) return; // the canvas places itself
    SyncWithParentNoCanvas(parentLocalRect);
}

void RectTransform::SyncWithParentNoCanvas(const UiRect& parentLocalRect) {
    // The pivot also picks the point between the anchors. In a parent running from -200 to 200,
    // anchors 0 and 1 with a pivot of 0.25 give -200 + 400 * 0.25 = -100.
    const Vector2 anchorPoint = parentLocalRect.min + parentLocalRect.size * (anchorMin + (anchorMax - anchorMin) * pivot);
    Transform& transform = GetTransform();
    const Vector3 local = transform.LocalPosition();
    const Vector2 local2(local.x, local.y);
    // Someone moved the transform itself (the joystick puts its background
    // under the finger): the move becomes the new anchored position.
    if (m_synced && anchoredPosition == m_writtenAnchored && local2 != m_writtenLocal)
        anchoredPosition = local2 - anchorPoint;
    const Vector2 target = anchorPoint + anchoredPosition;
    // Only x and y belong to the layout; the transform's own z is kept.
    if (local2 != target) transform.SetLocalPosition(Vector3(target, local.z));
    // What was just written is remembered so that the next sync can tell an outside move of the
    // transform from its own write.
    m_writtenLocal = target;
    m_writtenAnchored = anchoredPosition;
    m_synced = true;
}

namespace {
// Brings every rectangle from the canvas down to `rect` up to date.
void SyncChain(RectTransform& rect) {
    std::vector<RectTransform*> chain;
    for (Transform* t = &rect.GetTransform(); t; t = t->Parent()) {
        SceneObject& object = t->Object();
        if (Ref<Canvas> canvas = object.FindComponent<Canvas>()) {
            canvas->ApplyToTransform();
            break;
        }
        if (Ref<RectTransform> r = object.FindComponent<RectTransform>()) chain.push_back(r.Get());
    }
    // The chain was gathered from the child upwards, so it is read backwards to go from the
    // outermost rectangle inwards.
    for (size_t i = chain.size(); i-- > 0;) {
        Transform* parent = chain[i]->GetTransform().Parent();
        chain[i]->SyncWithParent(parent ? LocalRectOf(parent->Object()) : UiRect{});
    }
}
} // namespace

UiRect RectTransform::WorldRect() {
    SyncChain(*this);
    const UiRect local = Rect();
    const Transform& transform = GetTransform();
    const Vector3 a = transform.TransformPoint(Vector3(local.min, 0.0f));
    const Vector3 b = transform.TransformPoint(Vector3(local.Max(), 0.0f));
    UiRect r;
    // A negative scale swaps the two corners, so the smaller coordinates become min and the size
    // is taken as an absolute value.
    r.min = Vector2(std::min(a.x, b.x), std::min(a.y, b.y));
    r.size = Vector2(std::abs(b.x - a.x), std::abs(b.y - a.y));
    return r;
}

// m_synced is still false on the first sync, so the authored anchoredPosition wins over whatever
// position the transform holds.
void RectTransform::OnCreated() {
    Transform* parent = GetTransform().Parent();
    SyncWithParent(parent ? LocalRectOf(parent->Object()) : UiRect{});
}

namespace RectTransformUtility {

bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint, const Ref<Referable>& /*camera*/,
                                        Vector2& localPoint) {
    SyncChain(rect);
    const Transform& transform = rect.GetTransform();
    const Vector3 scale = transform.LossyScale();
    // A collapsed axis has no inverse, so the point could not be mapped back to local units.
    if (std::abs(scale.x) < 1e-12f || std::abs(scale.y) < 1e-12f) return false;
    // Overlay canvases sit in the screen plane (z = 0); a point looks along +z.
    const Vector3 origin = transform.Position();
    const Vector3 normal = transform.Rotation() * Math::Forward;
    const Vector3 start(screenPoint, 0.0f);
    const Vector3 look = Math::Forward;
    const float facing = glm::dot(look, normal);
    if (std::abs(facing) < 1e-6f) return false; // the rectangle is edge-on
    // Distance along the look direction to the rectangle's plane. For an unrotated rectangle
    // facing is 1, and this is just the plane's z.
    const float along = glm::dot(origin - start, normal) / facing;
    const Vector3 local = transform.InverseTransformPoint(start + look * along);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    localPoint = Vector2(local.x, local.y);
    return true;
}

bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, {}, local)) return false;
    return rect.Rect().Contains(local);
}

} // namespace RectTransformUtility
} // namespace Engine

NODRETH_COMPONENT(Engine::RectTransform) {
    type.Field("anchorMin", &Engine::RectTransform::anchorMin);
    type.Field("anchorMax", &Engine::RectTransform::anchorMax);
    type.Field("pivot", &Engine::RectTransform::pivot);
    type.Field("anchoredPosition", &Engine::RectTransform::anchoredPosition);
    type.Field("sizeDelta", &Engine::RectTransform::sizeDelta);
}
