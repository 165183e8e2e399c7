/*
 * Keeps listeners in order of arrival under the owner's mutex and matches them by object identity,
 * not by the pointer handed in. Foreign code is called outside the container's own lock:
 * identities are asked for before it is taken, and disposing calls and final releases come after
 * it is given up.
 */
#include "host/runtime/listeners.h"

XInterface* HqListenerContainer::identityOf(const XInterfaceRef& listener) {
  if (!listener.is()) return nullptr;
  XInterfaceRef identity;
  listener->queryInterface(XInterface::getQid(), identity);
  // The pointer outlives the local reference only because the listener's own count keeps the
  // object alive; it serves for comparison.
  return identity.is() ? identity.get() : listener.get();
}

long HqListenerContainer::addInterface(const XInterfaceRef& listener) {
  XInterface* identity = identityOf(listener);
  HqGuard guard(mutex_);
  // Adding a listener twice makes two entries, and each removal takes away just the first match.
  if (listener.is()) listeners_.push_back(Entry{listener, identity});
  return static_cast<long>(listeners_.size());
}

long HqListenerContainer::removeInterface(const XInterfaceRef& listener) {
  XInterface* identity = identityOf(listener);
  std::vector<Entry> removed;  // released after the lock
  HqGuard guard(mutex_);
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->identity == identity) {
      removed.push_back(*it);
      listeners_.erase(it);
      break;
    }
  }
  return static_cast<long>(listeners_.size());
}

long HqListenerContainer::getLength() const {
  HqGuard guard(mutex_);
  return static_cast<long>(listeners_.size());
}

Sequence<XInterfaceRef> HqListenerContainer::getElements() const {
  HqGuard guard(mutex_);
  Sequence<XInterfaceRef> out;
  out.reserve(listeners_.size());
  for (const Entry& e : listeners_) out.push_back(e.listener);
  return out;
}

void HqListenerContainer::disposeAndClear(const EventObject& event) {
  // Emptying the list first means a listener that removes itself while being told finds nothing to
  // erase, and no entry is told twice.
  std::vector<Entry> taken;
  {
    HqGuard guard(mutex_);
    taken.swap(listeners_);
  }
  for (const Entry& e : taken) {
    XEventListenerRef listener(e.listener);
    if (listener.is()) listener->disposing(event);
  }
}

void HqListenerContainer::clear() {
  std::vector<Entry> taken;  // released after the lock
  HqGuard guard(mutex_);
  taken.swap(listeners_);
}
