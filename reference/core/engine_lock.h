// The reference engine's one re-entrant mutex. The registries and the work
// buffers are process-wide, so every exported call holds it for its whole
// body; a call may enter another exported call on the same thread.
#pragma once

#include <mutex>

namespace lingu::reference {

std::recursive_mutex& engine_mutex();

using EngineGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace lingu::reference
