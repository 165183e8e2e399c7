// The base of listeners that act once when the application ends: it
// registers at the host's desktop and calls AtExit when the desktop is
// disposed.
#pragma once

#include "host/runtime/events.h"
#include "host/runtime/weak_object.h"

class AppExitLstnr : public XEventListener, public HqWeakObject {
 public:
  AppExitLstnr();
  HQ_WEAK_OBJECT_FORWARDS;
  void disposing(const EventObject& event) override;
  virtual void AtExit() = 0;

 protected:
  ~AppExitLstnr() override;

 private:
  XComponentRef desktop_;
};
