// A manager's class-wide Instance: the last one created wins, nothing clears
// it, and callers use it without checking.
//
// Once the manager's scene is gone the Instance reads as dead. Using it then
// throws a MissingReferenceError that names the manager; the callback guard
// of whoever used it logs that as one error line naming the caller, and the
// rest of that callback is skipped. A scene holds the managers it uses, or the
// manager sits on an object kept across loads.
#pragma once

#include "engine/core/Ref.h"

#include <memory>
#include <string>

namespace Engine {

template <class T>
class ManagerInstance {
public:
    // The live manager, or a dead handle whose error names this Instance.
    Ref<T> operator()() const {
        if (m_manager.IsValid()) return m_manager;
        return Ref<T>(nullptr, m_manager.WasSet() ? StandIn(true) : StandIn(false));
    }

    // Called from the manager's OnCreated.
    void Set(T& manager) { m_manager = Ref<T>(&manager); }
    // For tests that want a clean slate; the game never clears an Instance.
    void Reset() { m_manager.Reset(); }

private:
    static const std::shared_ptr<LifeToken>& StandIn(bool gone) {
        static const std::string name = DemangledName(typeid(T)) + "::Instance()";
        static const std::string goneWhy =
            name + " is dead: the scene that held the manager is gone (keep one in every scene that uses it, "
                   "or on an object kept across loads)";
        static const std::string unsetWhy = name + " was never set: no scene has created one";
        static const auto goneToken = std::make_shared<LifeToken>(LifeToken{false, goneWhy.c_str()});
        static const auto unsetToken = std::make_shared<LifeToken>(LifeToken{false, unsetWhy.c_str()});
        return gone ? goneToken : unsetToken;
    }

    Ref<T> m_manager;
};

} // namespace Engine
