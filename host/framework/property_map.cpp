/*
 * Answers questions about a property table by walking its rows until the one whose pName is null.
 * The information object keeps just a pointer, so the table must outlive it.
 */
#include "host/framework/property_map.h"

// Compares row by row and does not rely on the sort order; a null table finds nothing.
const WmqItemPropertyMap* WmqItemPropertyMap::GetByName(const WmqItemPropertyMap* map,
                                                        const String& name) {
  for (; map != nullptr && map->pName != nullptr; ++map)
    if (name == map->pName) return map;
  return nullptr;
}

bool WmqItemPropertySetInfo::queryInterface(Qid id, XInterfaceRef& out) {
  out.clear();
  if (id == XPropertySetInfo::getQid()) {
    out = XInterfaceRef(static_cast<XPropertySetInfo*>(this));
    return true;
  }
  return HqWeakObject::queryInterface(id, out);
}

Sequence<Property> WmqItemPropertySetInfo::getProperties() {
  Sequence<Property> out;
  for (const WmqItemPropertyMap* row = map_; row->pName != nullptr; ++row)
    out.push_back(Property{StringToHqString(row->pName), row->nWID, row->type});
  return out;
}

bool WmqItemPropertySetInfo::hasPropertyByName(const HqString& name) {
  return WmqItemPropertyMap::GetByName(map_, HqStringToString(name)) != nullptr;
}
