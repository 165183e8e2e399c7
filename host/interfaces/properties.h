// Property sets: named values of a service.
#pragma once

#include <cstdint>

#include "host/runtime/any.h"
#include "host/runtime/events.h"
#include "host/runtime/interface.h"
#include "host/runtime/sequence.h"
#include "host/runtime/strings.h"

// The kinds of value a property table row can name; a new kind also needs handling wherever these
// are told apart.
enum class PropertyType { Boolean, Int16, Locale };

// Built by position in getProperties as name, handle, type, so the order of the fields must not
// change.
struct Property {
  HqString Name;
  // Filled there from the row's uint16_t nWID, which gives values from 0 to 65535 and never a
  // negative one.
  int32_t Handle = 0;
  PropertyType Type = PropertyType::Boolean;
};

class XPropertySetInfo : public XInterface {
 public:
  static Qid getQid() { return 0x130; }
  virtual Sequence<Property> getProperties() = 0;
  virtual bool hasPropertyByName(const HqString& name) = 0;
};
using XPropertySetInfoRef = Ref<XPropertySetInfo>;

// Adds no methods to XEventListener. Its own type and number keep it apart from
// XVetoableChangeListener, so one cannot be registered as the other by mistake.
class XPropertyChangeListener : public XEventListener {
 public:
  static Qid getQid() { return 0x131; }
};
using XPropertyChangeListenerRef = Ref<XPropertyChangeListener>;

class XVetoableChangeListener : public XEventListener {
 public:
  static Qid getQid() { return 0x132; }
};
using XVetoableChangeListenerRef = Ref<XVetoableChangeListener>;

class XPropertySet : public XInterface {
 public:
  static Qid getQid() { return 0x18; }
  virtual XPropertySetInfoRef getPropertySetInfo() = 0;
  // The value's type is not fixed by the signature, so a mismatch with the property shows up at
  // run time, not when compiling.
  virtual void setPropertyValue(const HqString& name, const XobAny& value) = 0;
  virtual XobAny getPropertyValue(const HqString& name) = 0;
  // Registration takes a property name along with the listener, and removal takes the same pair.
  virtual void addPropertyChangeListener(const HqString& name,
                                         const XPropertyChangeListenerRef& listener) = 0;
  virtual void removePropertyChangeListener(const HqString& name,
                                            const XPropertyChangeListenerRef& listener) = 0;
  virtual void addVetoableChangeListener(const HqString& name,
                                         const XVetoableChangeListenerRef& listener) = 0;
  virtual void removeVetoableChangeListener(const HqString& name,
                                            const XVetoableChangeListenerRef& listener) = 0;
};
using XPropertySetRef = Ref<XPropertySet>;
