#include "component/app_exit_listener.h"

#include "host/runtime/services.h"

AppExitLstnr::AppExitLstnr() {
  holdDuringConstruction();
  XMultiServiceFactoryRef manager = getProcessServiceManager();
  if (manager.is()) {
    desktop_ = XComponentRef(manager->createInstance(u"com.zel.vorn.frame.Desktop"));
    if (desktop_.is()) desktop_->addEventListener(XEventListenerRef(this));
  }
  endConstructionHold();
}

AppExitLstnr::~AppExitLstnr() {
  // The desktop holds a reference while we are registered, so a listener
  // destroyed here is no longer registered; nothing is left to undo.
  desktop_.clear();
}

bool AppExitLstnr::queryInterface(Qid id, XInterfaceRef& out) {
  out.clear();
  if (id == XEventListener::getQid()) {
    out = XInterfaceRef(static_cast<XEventListener*>(this));
    return true;
  }
  return HqWeakObject::queryInterface(id, out);
}

void AppExitLstnr::disposing(const EventObject& event) {
  if (!desktop_.is() || !HqSameObject(event.Source, desktop_)) return;
  // Keep ourselves alive: the desktop drops its reference when we leave it.
  XEventListenerRef self(this);
  AtExit();
  XComponentRef desktop = desktop_;
  desktop_.clear();
  desktop->removeEventListener(self);
}
