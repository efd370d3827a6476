// NODRETH_REFLECTED, for a class body whose registered members are private:
// it lets the class's registration block (Reflect.h) reach them. Headers
// include only this; the registry itself stays in the .cpp files.
#pragma once

namespace Engine {
template <class T>
struct Reflect;
} // namespace Engine

#define NODRETH_REFLECTED \
    template <class> \
    friend struct ::Engine::Reflect;
