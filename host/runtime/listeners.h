// A container of listeners guarded by a given mutex, and an iterator over a
// snapshot of it, so that listeners may add or remove listeners while they
// are called.
#pragma once

#include <vector>

#include "host/runtime/events.h"
#include "host/runtime/interface.h"
#include "host/runtime/mutex.h"
#include "host/runtime/sequence.h"

class HqListenerContainer {
 public:
  explicit HqListenerContainer(HqMutex& mutex) : mutex_(mutex) {}
  // Answers the number of listeners after the call.
  long addInterface(const XInterfaceRef& listener);
  long removeInterface(const XInterfaceRef& listener);
  long getLength() const;
  Sequence<XInterfaceRef> getElements() const;
  // Tells every listener that the source goes away, then forgets them all.
  void disposeAndClear(const EventObject& event);
  void clear();

 private:
  struct Entry {
    XInterfaceRef listener;
    XInterface* identity;  // what the listener answers for XInterface
  };
  // Asked before the lock is taken: a listener's queryInterface may take
  // locks of its own.
  static XInterface* identityOf(const XInterfaceRef& listener);

  HqMutex& mutex_;
  std::vector<Entry> listeners_;
};

class HqListenerIterator {
 public:
  explicit HqListenerIterator(const HqListenerContainer& container)
      : elements_(container.getElements()) {}
  bool hasMoreElements() const { return next_ < elements_.size(); }
  XInterfaceRef next() { return elements_[next_++]; }

 private:
  Sequence<XInterfaceRef> elements_;
  size_t next_ = 0;
};
