// The host's desktop: its disposal ends the application, and every listener
// registered at it is told so.
#pragma once

#include "host/runtime/events.h"
#include "host/runtime/listeners.h"
#include "host/runtime/weak_object.h"

class HostDesktop : public HqWeakObject, public XComponent {
 public:
  HostDesktop() : listeners_(mutex_) {}
  HQ_WEAK_OBJECT_FORWARDS;
  void dispose() override;
  void addEventListener(const XEventListenerRef& listener) override;
  void removeEventListener(const XEventListenerRef& listener) override;
  long listenerCount() const { return listeners_.getLength(); }

 private:
  HqMutex mutex_;
  HqListenerContainer listeners_;
};
