#include "engine/userdict/change_count.h"

#include <atomic>

namespace lingu::LINGU_INSTANCE_NS {
namespace {
// Dictionaries may be edited from any thread; readers only need to see that
// the count moved, so relaxed order is enough.
std::atomic<uint32_t> g_changes{0};
}  // namespace

uint32_t pd_change_count() { return g_changes.load(std::memory_order_relaxed); }

void pd_note_change() { g_changes.fetch_add(1, std::memory_order_relaxed); }

}  // namespace lingu::LINGU_INSTANCE_NS
