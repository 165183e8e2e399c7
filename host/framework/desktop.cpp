/*
 * Keeps the listeners of the desktop and, on disposal, passes each valid one an event that names
 * the desktop as its source.
 */
#include "host/framework/desktop.h"

bool HostDesktop::queryInterface(Qid id, XInterfaceRef& out) {
  out.clear();
  if (id == XComponent::getQid()) {
    out = XInterfaceRef(static_cast<XComponent*>(this));
    return true;
  }
  return HqWeakObject::queryInterface(id, out);
}

void HostDesktop::dispose() {
  // The listeners deregister themselves while they are told; each is told
  // once, from a snapshot.
  EventObject event{XInterfaceRef(static_cast<XComponent*>(this))};
  HqListenerIterator it(listeners_);
  while (it.hasMoreElements()) {
    XEventListenerRef listener(it.next());
    if (listener.is()) listener->disposing(event);
  }
  // Drops listeners that did not deregister themselves, so a second dispose does not tell them
  // again.
  listeners_.clear();
}

void HostDesktop::addEventListener(const XEventListenerRef& listener) {
  listeners_.addInterface(XInterfaceRef(listener));
}

void HostDesktop::removeEventListener(const XEventListenerRef& listener) {
  listeners_.removeInterface(XInterfaceRef(listener));
}
