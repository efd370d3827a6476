// The rectangle of a UI element: anchors in its parent's rectangle, a pivot,
// the pivot's offset from its anchors and the size relative to the anchors.
//
// Units are the canvas's reference units (screen pixels divided by the
// canvas scale factor). The object's Transform holds the pivot: its local
// position is the pivot relative to the parent's pivot, so setting the
// object's world position to a screen point puts the pivot on that point.
// Both stay in step: a change of anchoredPosition moves the transform and a
// change of the transform's position moves anchoredPosition (read back the
// next time the rectangle is computed; a direct write to anchoredPosition
// wins over a transform move made since the previous computation).
// Rotation of UI transforms is ignored by the rectangles (but not by
// ScreenPointToLocalPointInRectangle).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

// An axis-aligned rectangle: min corner and size (y up).
struct UiRect {
    Vector2 min{0.0f};
    Vector2 size{0.0f};

    Vector2 Max() const { return min + size; }
    Vector2 Center() const { return min + size * 0.5f; }
    float Width() const { return size.x; }
    float Height() const { return size.y; }
    bool Contains(Vector2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};        // 0..1 of the parent's rectangle
    Vector2 anchorMax{0.5f, 0.5f};        // 0..1 of the parent's rectangle
    Vector2 pivot{0.5f, 0.5f};            // 0..1 of this rectangle
    Vector2 anchoredPosition{0.0f, 0.0f}; // reference units, pivot from its anchor point
    Vector2 sizeDelta{100.0f, 100.0f};    // reference units, size beyond the anchors' span

    // This rectangle in its own local plane, relative to the pivot.
    UiRect Rect();
    // This rectangle on the screen, in pixels.
    UiRect WorldRect();
    // This rectangle in its local plane for a given parent local rectangle.
    UiRect RectIn(const UiRect& parentLocalRect) const;

    // Writes the anchors' effect into the Transform (or reads a move of the
    // Transform back into anchoredPosition), given the parent's local rectangle.
    void SyncWithParent(const UiRect& parentLocalRect);
    // The same for an object known to carry no canvas (the layout walk).
    void SyncWithParentNoCanvas(const UiRect& parentLocalRect);

    void OnCreated() override;
    // Whether the rectangle has placed its transform at least once.
    bool Synced() const { return m_synced; }

private:
    bool m_synced = false;
    Vector2 m_writtenLocal{0.0f};
    Vector2 m_writtenAnchored{0.0f};
};

namespace RectTransformUtility {
// Maps a screen point onto the plane of `rect`, relative to its pivot, in its
// local units. `camera` is the press camera of the notification (always
// empty for overlay canvases). False when the point cannot be mapped: the
// rectangle's plane is edge-on to the screen or collapsed to zero scale.
bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screenPoint, const Ref<Referable>& camera,
                                        Vector2& localPoint);
// Whether a screen point lies inside the rectangle.
bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screenPoint);
} // namespace RectTransformUtility

// The local rectangle an object offers its UI children: a canvas's, a
// rectangle's, or an empty one at its pivot for any other object.
UiRect LocalRectOf(SceneObject& object);

} // namespace Engine
