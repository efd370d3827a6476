// Work that may run off the main thread. On the desktop it runs on a thread
// of its own; a browser page has none, so there it runs at once, in the
// caller's slice of the frame, and the future is ready when it returns.
// Either way the caller polls or waits on the future as before.
#pragma once

#include <future>
#include <type_traits>
#include <utility>

namespace Engine {

template <class F>
auto RunInBackground(F&& work) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
#ifdef __EMSCRIPTEN__
    using R = std::invoke_result_t<std::decay_t<F>>;
    std::promise<R> done;
    try {
        if constexpr (std::is_void_v<R>) {
            work();
            done.set_value();
        } else {
            done.set_value(work());
        }
    } catch (...) {
        done.set_exception(std::current_exception());
    }
    return done.get_future();
#else
    return std::async(std::launch::async, std::forward<F>(work));
#endif
}

} // namespace Engine
