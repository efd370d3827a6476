/*
 * Turns the canvas trees into a flat list of screen rectangles, and uses that list both to find
 * what a pointer touches and to feed the renderer. The list holds raw object pointers, so presses,
 * element queries and drawing each rebuild it before reading it. Pointer samples pass through
 * Route to a handler for their phase, which keeps one press record per pointer id and sends events
 * to components through Deliver. Between samples a press holds handles rather than pointers, since
 * any handler may destroy the objects involved.
 */
#include "engine/ui/UiService.h"

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace Engine {
namespace {

// Scenario "tap" steps aim at the centre of the object's rectangle.
std::optional<Vector2> CentreOf(const SceneObject& object) {
    Ref<RectTransform> rect = object.FindComponent<RectTransform>();
    if (!rect || !object.ActiveInHierarchy()) return std::nullopt;
    return rect->WorldRect().Center();
}

// The comma expression installs the resolver during static initialisation, so it does not depend
// on a UiService having been constructed.
[[maybe_unused]] const bool kResolverInstalled = (Input::SetScreenPointResolver(&CentreOf), true);

bool HasPointerHandler(const SceneObject& object) {
    for (const auto& c : object.Components())
        if (c->HandlesPointers() && c->Enabled() && !c->Object().IsDestroyed()) return true;
    return false;
}

// Gives a rectangle a non-negative size, as a negative scale would otherwise turn it inside out. A
// minimum x of 100 with width -40 becomes a minimum of 60 with width 40, covering the same span.
UiRect Normalised(Vector2 min, Vector2 size) {
    UiRect r;
    r.min = Vector2(size.x < 0.0f ? min.x + size.x : min.x, size.y < 0.0f ? min.y + size.y : min.y);
    r.size = Vector2(std::abs(size.x), std::abs(size.y));
    return r;
}

} // namespace

UiService::UiService(World& world) : m_world(world) { Input::SetScreenPointResolver(&CentreOf); }

UiService::~UiService() = default;

// Adding a canvas twice has no effect: it keeps its first place in the list, which decides ties in
// sort order.
void UiService::AddCanvas(Canvas& canvas) {
    for (const auto& c : m_canvases)
        if (c.TryGet() == &canvas) return;
    m_canvases.emplace_back(&canvas);
}

void UiService::RemoveCanvas(Canvas& canvas) {
    std::erase_if(m_canvases, [&](const Ref<Canvas>& c) { return !c.IsValid() || c.TryGet() == &canvas; });
}

// ---- Layout -------------------------------------------------------------------

void UiService::Layout() {
    m_nodes.clear();
    // Dead handles must go first, because the loop below dereferences each one without a check.
    std::erase_if(m_canvases, [](const Ref<Canvas>& c) { return !c.IsValid(); });
    std::vector<Canvas*> order;
    order.reserve(m_canvases.size());
    for (const auto& c : m_canvases)
        if (c->IsActiveAndEnabled()) order.push_back(c.TryGet());
    // The stable sort keeps canvases of equal sortOrder in list order, so the one added later is
    // drawn above and is hit first.
    std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* canvas : order) {
        // Applied before the position and scale are read, since everything below the canvas is
        // computed from those two values.
        canvas->ApplyToTransform();
        Transform& transform = canvas->GetTransform();
        const Vector3 pivot = transform.Position();
        const Vector3 scale = transform.LossyScale();
        const UiRect local = canvas->Rect();
        const Vector2 scale2(scale.x, scale.y);
        const Vector2 pivot2(pivot.x, pivot.y);
        SceneObject& object = canvas->Object();
        const bool accepts = [&] {
            for (const auto& c : object.Components()) {
                if (!c->Enabled()) continue;
                if (c->HandlesPointers()) return true;
                if (const auto* image = dynamic_cast<const Image*>(c.get()); image && image->raycastTarget) return true;
                if (const auto* text = dynamic_cast<const Text*>(c.get()); text && text->raycastTarget) return true;
            }
            return false;
        }();
        m_nodes.push_back({&object, Normalised(pivot2 + scale2 * local.min, scale2 * local.size), scale2.x, accepts});
        LayoutChildren(transform, pivot2, scale2, local);
    }
}

// One walk down the tree: each child's pivot and scale follow from its
// parent's, so no element recomputes its parent chain.
// A hidden rectangle that never came to life takes its anchored place at the
// first layout, so a move made while it is still hidden (the joystick puts its
// background under the finger before showing it) is read as a move when it
// comes to life instead of being replaced by its anchors.
void UiService::PlaceHidden(Transform& transform, const UiRect& parentRect) {
    SceneObject& object = transform.Object();
    if (object.IsDestroyed() || object.FindComponent<Canvas>()) return;
    UiRect local;
    if (Ref<RectTransform> rect = object.FindComponent<RectTransform>()) {
        // Only a rectangle that was never synced is placed, so repeated layouts leave later moves
        // of a hidden element alone.
        if (!rect->Synced()) rect->SyncWithParentNoCanvas(parentRect);
        local = rect->RectIn(parentRect);
    }
    for (Transform* child : transform.Children()) PlaceHidden(*child, local);
}

void UiService::LayoutChildren(Transform& parent, Vector2 parentPivot, Vector2 parentScale, const UiRect& parentRect) {
    for (Transform* child : parent.Children()) {
        SceneObject& object = child->Object();
        if (object.IsDestroyed()) continue;
        if (!object.ActiveSelf()) {
            // A hidden child gets no node, so neither it nor its subtree can be drawn or hit.
            PlaceHidden(*child, parentRect);
            continue;
        }
        RectTransform* rect = nullptr;
        bool accepts = false;
        bool nestedCanvas = false;
        for (const auto& c : object.Components()) {
            // Comparing typeid matches the exact class, which is what makes the static_casts below
            // valid.
            const std::type_info& type = typeid(*c);
            if (type == typeid(RectTransform)) {
                rect = static_cast<RectTransform*>(c.get());
                continue;
            }
            // Noted before the enabled check, so even a disabled nested canvas takes its whole
            // subtree out of the layout.
            if (type == typeid(Canvas)) nestedCanvas = true;
            if (!c->Enabled()) continue;
            if (c->HandlesPointers()) accepts = true;
            else if (type == typeid(Image)) accepts = accepts || static_cast<const Image*>(c.get())->raycastTarget;
            else if (type == typeid(Text)) accepts = accepts || static_cast<const Text*>(c.get())->raycastTarget;
        }
        if (nestedCanvas) continue; // nested canvases are not supported: drawn by nobody
        UiRect local;
        if (rect) {
            // The sync comes before the rectangle and the local position are read, so both are the
            // values it leaves behind.
            rect->SyncWithParentNoCanvas(parentRect);
            local = rect->RectIn(parentRect);
        }
        const Vector3 lp = child->LocalPosition();
        const Vector3 ls = child->LocalScale();
        // Local values are scaled by the parent, then offset from its pivot. With a parent pivot
        // of 100 and scale 2, a child at local x 30 with scale 0.5 gets pivot 160 and scale 1.
        const Vector2 pivot = parentPivot + parentScale * Vector2(lp.x, lp.y);
        const Vector2 scale = parentScale * Vector2(ls.x, ls.y);
        // The node is added before its children, so parents lie behind children and earlier
        // siblings behind later ones. HitTest and ForEachDrawn both rely on this order.
        m_nodes.push_back({&object, Normalised(pivot + scale * local.min, scale * local.size), scale.x, accepts});
        LayoutChildren(*child, pivot, scale, local);
    }
}

SceneObject* UiService::HitTest(Vector2 point) {
    // Walks from the last node, which is the frontmost, so the first match is the topmost. The
    // decrement inside the condition keeps the unsigned index from wrapping: three nodes give 2,
    // 1, 0, and an empty list gives no pass.
    for (size_t i = m_nodes.size(); i-- > 0;) {
        const Node& node = m_nodes[i];
        if (node.acceptsPointers && node.rect.Contains(point)) return node.object;
    }
    return nullptr;
}

Ref<SceneObject> UiService::ElementAt(Vector2 screenPoint) {
    Layout();
    return Ref<SceneObject>(HitTest(screenPoint));
}

// ---- Routing ------------------------------------------------------------------

void UiService::DeliverPointers() {
    // The screen may have changed size since the last frame: gameplay code
    // that places UI by world position this frame must see today's canvas.
    for (const auto& c : m_canvases)
        if (Canvas* canvas = c.TryGet()) canvas->ApplyToTransform();
    std::vector<PointerSample> samples = Input::TakePointers();
    if (!samples.empty()) Route(samples);
}

void UiService::Route(const std::vector<PointerSample>& samples) {
    // Taken once before the first sample, so components queued by one sample's handlers get their
    // first frame before the next sample is routed. If one tap opens a panel, a second tap in the
    // same batch meets it already started.
    const size_t mark = m_world.FirstFrameQueueMark();
    for (const PointerSample& sample : samples) {
        m_world.RunFirstFramesQueuedSince(mark);
        switch (sample.phase) {
        case PointerSample::Phase::Down: Down(sample.id, sample.position); break;
        case PointerSample::Phase::Move: Move(sample.id, sample.position); break;
        case PointerSample::Phase::Up: Up(sample.id, sample.position); break;
        }
    }
}

template <class Call>
void UiService::Deliver(SceneObject& target, const char* hook, Call call) {
    if (!target.ActiveInHierarchy()) return;
    // One notification reaches every component enabled when it arrives, even
    // if an earlier one hides the object; a handler may add or destroy
    // components, so walk a snapshot of handles.
    std::vector<Ref<Component>> receivers = target.GetComponents<Component>();
    std::erase_if(receivers, [](const Ref<Component>& c) { return !c->Enabled(); });
    for (const Ref<Component>& ref : receivers) {
        // Shown by an earlier notification of this frame, it may not have had
        // its first frame yet; it gets it now, before it hears the pointer.
        if (Component* c = ref.TryGet()) m_world.RunFirstFrameNow(*c);
        // The handle is resolved again because the first frame just run may have destroyed the
        // component.
        if (Component* c = ref.TryGet()) c->Guard(hook, [&] { call(*c); });
    }
}

void UiService::Down(int id, Vector2 position) {
    if (m_presses.contains(id)) Up(id, position); // the release was lost: end the old press first
    Layout();
    SceneObject* hit = HitTest(position);
    SceneObject* receiver = nullptr;
    // Climbs from the hit element to the nearest handler, so pressing a label can reach the button
    // around it. The canvas object itself is still tested before the climb stops there. Without a
    // hit the loop does not run and the receiver stays null.
    for (Transform* t = hit ? &hit->GetTransform() : nullptr; t; t = t->Parent()) {
        if (HasPointerHandler(t->Object())) {
            receiver = &t->Object();
            break;
        }
        if (t->Object().FindComponent<Canvas>()) break; // presses never leave their canvas
    }
    // Recorded even when there is no receiver, so the pointer counts as held and its later moves
    // and release find an entry.
    Press& press = m_presses[id];
    press.hit = Ref<SceneObject>(hit);
    press.receiver = Ref<SceneObject>(receiver);
    press.pressPosition = position;
    press.lastPosition = position;
    if (!receiver) return;
    PointerEvent event;
    event.pointerId = id;
    event.position = position;
    event.pressPosition = position;
    event.pointerPress = press.receiver;
    event.hit = press.hit;
    Deliver(*receiver, "OnPointerDown", [&](Component& c) { c.OnPointerDown(event); });
}

void UiService::Move(int id, Vector2 position) {
    auto it = m_presses.find(id);
    if (it == m_presses.end()) return; // hovering: nothing listens
    Press& press = it->second;
    // A sample that repeats the last position is no drag, so a still tap never sets dragged and
    // gets no OnEndDrag.
    if (position == press.lastPosition) return;
    PointerEvent event;
    event.pointerId = id;
    event.position = position;
    event.pressPosition = press.pressPosition;
    // Measured from the previous sample, not from the press: going from x 10 to 14 and then 20
    // gives deltas of 4 and 6.
    event.delta = position - press.lastPosition;
    event.pointerPress = press.receiver;
    event.hit = press.hit;
    // The record is updated before delivery and not touched afterwards, since a drag handler may
    // change the presses.
    press.lastPosition = position;
    press.dragged = true;
    if (SceneObject* receiver = press.receiver.TryGet())
        Deliver(*receiver, "OnDrag", [&](Component& c) { c.OnDrag(event); });
}

void UiService::Up(int id, Vector2 position) {
    auto it = m_presses.find(id);
    if (it == m_presses.end()) return;
    // A release at a new position is first sent as a move, so the receiver gets the final drag
    // before the up. The entry is then looked up again because the drag handlers may have removed
    // it.
    if (position != it->second.lastPosition) {
        Move(id, position);
        it = m_presses.find(id);
        if (it == m_presses.end()) return;
    }
    // Copied and erased before any handler runs, so the pointer already counts as released and the
    // rest of the method does not depend on the map.
    const Press press = it->second;
    m_presses.erase(it);
    SceneObject* receiver = press.receiver.TryGet();
    if (!receiver) return;
    PointerEvent event;
    event.pointerId = id;
    event.position = position;
    event.pressPosition = press.pressPosition;
    event.pointerPress = press.receiver;
    event.hit = press.hit;
    Deliver(*receiver, "OnPointerUp", [&](Component& c) { c.OnPointerUp(event); });
    auto over = [&](SceneObject* object) {
        if (!object || !object->ActiveInHierarchy()) return false;
        Ref<RectTransform> rect = object->FindComponent<RectTransform>();
        return rect && RectTransformUtility::RectangleContainsScreenPoint(*rect, position);
    };
    // The hit element counts too, because a child can extend beyond its receiver: releasing over
    // that part still clicks. The receiver is resolved afresh before each notification, as the
    // previous one may have destroyed it.
    if (over(press.receiver.TryGet()) || over(press.hit.TryGet()))
        if (SceneObject* target = press.receiver.TryGet())
            Deliver(*target, "OnPointerClick", [&](Component& c) { c.OnPointerClick(event); });
    if (press.dragged)
        if (SceneObject* target = press.receiver.TryGet())
            Deliver(*target, "OnEndDrag", [&](Component& c) { c.OnEndDrag(event); });
}

// ---- Drawing ------------------------------------------------------------------

void UiService::ForEachDrawn(const std::function<void(const UiDrawItem&)>& visit) {
    // The visitor must not cause another layout, for example through ElementAt, because that would
    // rebuild the list being walked here.
    Layout();
    for (const Node& node : m_nodes) {
        UiDrawItem item;
        item.object = node.object;
        item.rect = node.rect;
        item.scale = node.scale;
        for (const auto& c : node.object->Components()) {
            if (!c->Enabled()) continue;
            const std::type_info& type = typeid(*c);
            if (type == typeid(Image)) item.image = static_cast<const Image*>(c.get());
            else if (type == typeid(Text)) item.text = static_cast<const Text*>(c.get());
            else if (type == typeid(Slider)) item.slider = static_cast<const Slider*>(c.get());
            else if (type == typeid(Toggle)) item.toggle = static_cast<const Toggle*>(c.get());
        }
        // A slider or toggle only adds state to an item; without an enabled image or text on the
        // same object, nothing is visited.
        if (item.image || item.text) visit(item);
    }
}

} // namespace Engine
