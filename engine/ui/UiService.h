// The UI layer of a world: lays out the canvases, routes pointer samples to
// UI elements and offers the renderer the elements to draw.
//
// Routing, once per frame (the pointer step of the frame order), per pointer
// id so that several fingers work at once:
//   down   to the topmost element under the pointer that accepts pointers
//          (an Image or Text with raycastTarget, or an object with a
//          component that handles pointers), then up its parents to the
//          nearest object with a pointer-handling component;
//   drag   each move while pressed, to the object that got the down;
//   up     to the object that got the down, then
//   click  if released inside that object's (or the hit element's) rectangle,
//   end of drag, if it was dragged.
// Every notification goes to each enabled component of the receiving object.
#pragma once

#include "engine/core/World.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class Canvas;
class Image;
class Text;
class Slider;
class Toggle;
struct PointerSample;

// One element to draw. The pointers are valid only during the visit.
struct UiDrawItem {
    const SceneObject* object = nullptr;
    UiRect rect;                    // screen pixels
    float scale = 1.0f;             // screen pixels per reference unit (font sizes are in reference units)
    const Image* image = nullptr;   // draw image->DrawRect(rect) with its sprite and colour
    const Text* text = nullptr;     // words, font size, colour, alignment
    const Slider* slider = nullptr; // state of a slider on the same object
    const Toggle* toggle = nullptr; // state of a toggle on the same object
};

class UiService final : public WorldService {
public:
    explicit UiService(World& world);
    ~UiService() override;

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    void DeliverPointers() override;
    // Routes samples now (DeliverPointers feeds it what the input layer holds).
    void Route(const std::vector<PointerSample>& samples);

    // Visible elements of every canvas, back to front (canvases by sort order).
    void ForEachDrawn(const std::function<void(const UiDrawItem&)>& visit);
    // The topmost element under a screen point that accepts pointers, or none.
    Ref<SceneObject> ElementAt(Vector2 screenPoint);
    // Pointers now held down.
    size_t PressedCount() const { return m_presses.size(); }

private:
    struct Node {
        SceneObject* object;
        UiRect rect;
        float scale;
        bool acceptsPointers;
    };
    struct Press {
        Ref<SceneObject> receiver;
        Ref<SceneObject> hit;
        Vector2 pressPosition{0.0f};
        Vector2 lastPosition{0.0f};
        bool dragged = false;
    };

    void Layout();
    void LayoutChildren(Transform& parent, Vector2 parentPivot, Vector2 parentScale, const UiRect& parentRect);
    static void PlaceHidden(Transform& transform, const UiRect& parentRect);
    SceneObject* HitTest(Vector2 point);
    void Down(int id, Vector2 position);
    void Move(int id, Vector2 position);
    void Up(int id, Vector2 position);
    template <class Call>
    void Deliver(SceneObject& target, const char* hook, Call call);

    World& m_world;
    std::vector<PointerSample> m_samples; // this frame's, kept to spare an allocation a frame
    std::vector<Ref<Component>> m_receivers; // a notification's snapshot, kept likewise
    std::vector<Ref<Canvas>> m_canvases; // in the order they were enabled
    std::vector<Node> m_nodes;           // last layout, back to front; rebuilt before use
    std::unordered_map<int, Press> m_presses;
};

} // namespace Engine
