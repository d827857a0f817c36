#pragma once
#include <future>

namespace tembrix {

// How std::async starts work that may run beside its caller: on a thread of
// its own, or, in a build without threads (the browser page defines
// TEMBRIX_NO_THREADS), in the caller when its result is asked for; there a
// thread that is asked for is never started, and a wait for it never ends.
#ifdef TEMBRIX_NO_THREADS
inline constexpr std::launch kBesideLaunch = std::launch::deferred;
#else
inline constexpr std::launch kBesideLaunch = std::launch::async;
#endif

}  // namespace tembrix
