/*
 * Offers the host's runtime two calls that both walk one constant table, where each row pairs the
 * registering function of a service with its factory function. Adding a service therefore means
 * adding one row, and the row order is the order of registration and of the factory search.
 */
#include "component/entry_points.h"

#include "component/dic_list.h"
#include "component/dictionary.h"
#include "component/other_lingu.h"
#include "component/hyphenator.h"
#include "component/props.h"
#include "component/service_fronts.h"
#include "component/spell_checker.h"
#include "component/thesaurus_vek.h"

namespace {

// Both functions must belong to the same service; nothing here checks that they do.
struct ServiceRow {
  bool (*writeRegEntry)(const XRegistryKeyIfc*);
  XInterfaceIfc (*getFactory)(const char16_t*, const XMultiServiceFactoryIfc*, const XRegistryKeyIfc*);
};

// The services in their fixed order: SpellChecker, DictionaryVek,
// HyphenatorVek, ThesaurusVek, DicList, SpellChecker1, Hyphenator1,
// LinguProps, OtherLingu. Services not built yet have no row.
constexpr ServiceRow kServices[] = {
    {SpellChecker_writeRegEntry, SpellChecker_getFactory},
    {DictionaryVek_writeRegEntry, DictionaryVek_getFactory},
    {HyphenatorVek_writeRegEntry, HyphenatorVek_getFactory},
    {ThesaurusVek_writeRegEntry, ThesaurusVek_getFactory},
    {DicList_writeRegEntry, DicList_getFactory},
    {SpellChecker1_writeRegEntry, SpellChecker1_getFactory},
    {Hyphenator1_writeRegEntry, Hyphenator1_getFactory},
    {LinguProps_writeRegEntry, LinguProps_getFactory},
    {OtherLingu_writeRegEntry, OtherLingu_getFactory},
};

}  // namespace

// Stops at the first service that fails. Rows before it have already written their entries, and
// these are not taken back.
bool exService_writeRegEntry(const XRegistryKeyIfc* registryKey) {
  if (registryKey == nullptr) return false;
  for (const ServiceRow& row : kServices)
    if (!row.writeRegEntry(registryKey)) return false;
  return true;
}

XInterfaceIfc exService_getFactory(const char16_t* implementationName,
                                   const XMultiServiceFactoryIfc* serviceManager,
                                   const XRegistryKeyIfc* registryKey) {
  if (implementationName == nullptr) return nullptr;
  // Each row is asked in turn and the first factory that is not null is handed on, so
  // implementation names must differ between rows.
  for (const ServiceRow& row : kServices) {
    XInterfaceIfc factory = row.getFactory(implementationName, serviceManager, registryKey);
    if (!QIV_isNull(factory)) return factory;
  }
  return nullptr;
}
