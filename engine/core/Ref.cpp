/*
 * Builds the text of missing-reference errors, with readable type names where demangling works and
 * the raw name where it does not.
 */
#include "engine/core/Ref.h"

#include <cxxabi.h>

#include <cstdlib>

namespace Engine {

std::string DemangledName(const std::type_info& type) { return DemangledName(type.name()); }

std::string DemangledName(const char* mangled) {
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string result = (status == 0 && name) ? name : mangled;
    // __cxa_demangle allocates with malloc, so the caller frees it; on failure the pointer is null
    // and free does nothing.
    std::free(name);
    return result;
}

void ThrowMissingReference(const std::type_info& type, const LifeToken* life) {
    if (life && life->whyDead) throw MissingReferenceError(std::string("missing reference: ") + life->whyDead);
    throw MissingReferenceError("missing reference: the " + DemangledName(type) +
                                (life ? " it names has been destroyed" : " it names was never set"));
}

} // namespace Engine
