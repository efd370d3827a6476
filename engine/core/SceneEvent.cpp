#include "engine/core/SceneEvent.h"

#include "engine/core/Component.h"
#include "engine/core/Trace.h"

namespace Engine {

void SceneEventBase::TraceRaise() const {
    if (!Trace::Anywhere()) return;
    const Referable* owner = m_owner.TryGet();
    if (!owner) return;
    const auto* c = dynamic_cast<const Component*>(owner);
    // A component's event goes to its own world's trace.
    if (c ? !Trace::Enabled(c->GetWorld()) : !Trace::Enabled()) return;
    nlohmann::json fields = {{"field", m_field}};
    if (c) {
        fields["object"] = c->Object().Path();
        fields["component"] = c->TypeName();
        Trace::Emit(c->GetWorld(), "sceneEvent", std::move(fields));
        return;
    }
    Trace::Emit("sceneEvent", std::move(fields));
}

void SceneEventBase::RunWired(const Argument* dynamic) const {
    if (m_wired.empty()) return;
    // A wired call may rewire this event; run over a copy.
    const std::vector<WiredCall> calls = m_wired;
    for (const WiredCall& call : calls) {
        Referable* target = call.target.TryGet();
        if (!target || !call.method) continue; // its object went with its scene
        const Argument none;
        const Argument* arg = &none;
        // A fixed argument wins over the raised value, which is passed only when its kind matches
        // the method's: a float event gives a bool method the empty argument.
        if (call.hasFixedArgument) arg = &call.fixed;
        else if (dynamic && call.method->arg == dynamic->kind) arg = dynamic;
        // Guarded one by one, so a call that throws is reported and the rest still run.
        GuardCallback(target, call.method->name.c_str(), [&] { call.method->invoke(*target, *arg); });
    }
}

} // namespace Engine
