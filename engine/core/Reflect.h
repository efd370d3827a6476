// Registration blocks. Each component, asset and interface type registers
// its designer fields and callable methods once, in its own .cpp file, at
// file scope (outside any namespace):
//
//   NODRETH_COMPONENT(Systems::Joystick::CreateJoystick) {
//       type.Field("useAxis", &Systems::Joystick::CreateJoystick::useAxis);
//       type.Method("CallFakeJoystickVector", &Systems::Joystick::CreateJoystick::CallFakeJoystickVector);
//   }
//
// A class whose registered members are private adds NODRETH_REFLECTED to its
// body; its header includes only engine/core/Reflected.h for it.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Reflected.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/TypeRules.h"

#include <memory>
#include <string>
#include <type_traits>

namespace Engine {

template <class T>
bool RegisterType(const char* spelled, const char* file, TypeCategory category, void (*build)(TypeBuilder<T>&)) {
    TypeInfo info;
    std::string name = spelled;
    while (!name.empty() && (name.front() == ':' || name.front() == ' ')) name.erase(0, 1);
    info.name = name;
    const size_t colons = name.rfind("::");
    info.shortName = colons == std::string::npos ? name : name.substr(colons + 2);
    info.category = category;
    info.registeredIn = file;
    info.cpp = typeid(T);
    info.isInstance = [](const Referable& r) { return dynamic_cast<const T*>(&r) != nullptr; };
    if constexpr (std::is_base_of_v<Referable, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = []() -> std::unique_ptr<Referable> { return std::make_unique<T>(); };
    }
    if constexpr (std::is_base_of_v<Component, T>) info.hookMask = HookMaskOf<T>();
    TypeInfo& stored = TypeRegistry::Instance().Add(std::move(info));
    TypeBuilder<T> builder(stored);
    build(builder);
    return true;
}

} // namespace Engine

#define NODRETH_CONCAT_INNER(a, b) a##b
#define NODRETH_CONCAT(a, b) NODRETH_CONCAT_INNER(a, b)

#define NODRETH_REGISTER_TYPE(T, category) \
    template <> \
    struct Engine::Reflect<T> { \
        static void Build(::Engine::TypeBuilder<T>& type); \
    }; \
    [[maybe_unused]] static const bool NODRETH_CONCAT(nodreth_registered_, __LINE__) = \
        ::Engine::RegisterType<T>(#T, __FILE__, category, &::Engine::Reflect<T>::Build); \
    void Engine::Reflect<T>::Build([[maybe_unused]] ::Engine::TypeBuilder<T>& type)

#define NODRETH_COMPONENT(T) NODRETH_REGISTER_TYPE(T, ::Engine::TypeCategory::Component)
#define NODRETH_ASSET(T) NODRETH_REGISTER_TYPE(T, ::Engine::TypeCategory::Asset)
#define NODRETH_INTERFACE(T) NODRETH_REGISTER_TYPE(T, ::Engine::TypeCategory::Interface)
