/*
 * Keeps one pointer to the caller's hook table, not a copy, so the table must outlive its
 * installation.
 */
#include "reference/core/personal_hooks.h"

#include "reference/core/engine_lock.h"

namespace {
const RE_pd_hooks* installed = nullptr;
}  // namespace

void RESetPersonalHooks(const RE_pd_hooks* hooks) {
  lingu::reference::EngineGuard guard(lingu::reference::engine_mutex());
  installed = hooks;
}

const RE_pd_hooks* lingu::reference::personal_hooks() { return installed; }
