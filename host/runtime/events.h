// The host's event records and the listener interface every one of them
// reaches.
#pragma once

#include "host/runtime/interface.h"
#include "host/runtime/strings.h"
#include "host/runtime/any.h"

struct EventObject {
  XInterfaceRef Source;
};

class XEventListener : public XInterface {
 public:
  static Qid getQid() { return 0x0c; }
  virtual void disposing(const EventObject& event) = 0;
};
using XEventListenerRef = Ref<XEventListener>;

class XComponent : public XInterface {
 public:
  static Qid getQid() { return 0x0f; }
  virtual void dispose() = 0;
  virtual void addEventListener(const XEventListenerRef& listener) = 0;
  virtual void removeEventListener(const XEventListenerRef& listener) = 0;
};
using XComponentRef = Ref<XComponent>;

// A named value handed to a store operation.
struct PropertyValue {
  HqString Name;
  XobAny Value;
};
