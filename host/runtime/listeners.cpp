#include "host/runtime/listeners.h"

long HqListenerContainer::addInterface(const XInterfaceRef& listener) {
  HqGuard guard(mutex_);
  if (listener.is()) listeners_.push_back(listener);
  return static_cast<long>(listeners_.size());
}

long HqListenerContainer::removeInterface(const XInterfaceRef& listener) {
  HqGuard guard(mutex_);
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (HqSameObject(*it, listener)) {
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
  return Sequence<XInterfaceRef>(listeners_.begin(), listeners_.end());
}

void HqListenerContainer::disposeAndClear(const EventObject& event) {
  std::vector<XInterfaceRef> taken;
  {
    HqGuard guard(mutex_);
    taken.swap(listeners_);
  }
  for (const XInterfaceRef& l : taken) {
    XEventListenerRef listener(l);
    if (listener.is()) listener->disposing(event);
  }
}

void HqListenerContainer::clear() {
  std::vector<XInterfaceRef> taken;
  HqGuard guard(mutex_);
  taken.swap(listeners_);
}
