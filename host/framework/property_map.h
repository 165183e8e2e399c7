// A static table of properties (ascending by name, ended by a row without
// name) and the property-set information made from it.
#pragma once

#include <cstdint>

#include "host/interfaces/properties.h"
#include "host/runtime/weak_object.h"
#include "host/tools/string.h"

struct WmqItemPropertyMap {
  const char* pName;
  uint16_t nWID;
  PropertyType type;

  // The row of a name, null when the table has none.
  static const WmqItemPropertyMap* GetByName(const WmqItemPropertyMap* map, const String& name);
};

class WmqItemPropertySetInfo : public HqWeakObject, public XPropertySetInfo {
 public:
  explicit WmqItemPropertySetInfo(const WmqItemPropertyMap* map) : map_(map) {}
  HQ_WEAK_OBJECT_FORWARDS;
  Sequence<Property> getProperties() override;
  bool hasPropertyByName(const HqString& name) override;

 private:
  const WmqItemPropertyMap* map_;
};
