/*
 * Offers the add-in wrapper as a service object that the host can register, create and query. A
 * call about the add-ins takes the linguistic lock and is passed on to the process-wide wrapper,
 * so all instances see the same selection. The getters for the checkers themselves hand out none.
 * The free functions at the end connect the class to the host's registration and its factory.
 */
#include "component/other_lingu.h"

#include "component/lingu_mutex.h"

namespace {
ClassDescription otherLinguClass;
}

OtherLingu::OtherLingu() : wrapper_(O_Wrapper::GetOrCreate()) {}

// Destruction waits until no other thread holds the linguistic lock. The guard is local to the
// body, so the lock is released again before the bases are destroyed.
OtherLingu::~OtherLingu() { HqGuard guard(GetLinguMutex()); }

bool OtherLingu::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  // Drops whatever reference the caller left in out before the id is looked at. Ids not tested
  // here are left to HqWeakObject.
  out.clear();
  if (id == XOtherLingu::getQid()) return AnswerPart<XOtherLingu>(this, out);
  if (id == XOtherLingu2::getQid()) return AnswerPart<XOtherLingu2>(this, out);
  if (id == kQidServiceInfo) return AnswerPart<XServiceInfo>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

int16_t OtherLingu::getCount() {
  HqGuard guard(GetLinguMutex());
  return wrapper_.GetCount();
}

HqString OtherLingu::getIdentifier(int16_t index) {
  HqGuard guard(GetLinguMutex());
  return wrapper_.GetIdentifier(index);
}

bool OtherLingu::hasOptionDialog(int16_t index) {
  HqGuard guard(GetLinguMutex());
  return wrapper_.HasOptionDialog(index);
}

bool OtherLingu::hasSpellChecker(int16_t index) {
  HqGuard guard(GetLinguMutex());
  return wrapper_.HasSpellChecker(index);
}

bool OtherLingu::hasHyphenator(int16_t index) {
  HqGuard guard(GetLinguMutex());
  return wrapper_.HasHyphenator(index);
}

bool OtherLingu::hasThesaurus(int16_t index) {
  HqGuard guard(GetLinguMutex());
  return wrapper_.HasThesaurus(index);
}

// Changes the wrapper's selection only. The option OtherLinguIndex is a separate value and stays
// as it is.
void OtherLingu::selectLinguisticByIndex(int16_t index) {
  HqGuard guard(GetLinguMutex());
  wrapper_.SetActive(index);
}

int16_t OtherLingu::getSelectedLinguisticIndex() {
  HqGuard guard(GetLinguMutex());
  return wrapper_.GetActiveIndex();
}

int32_t OtherLingu::startOptionDialog(int32_t window) {
  HqGuard guard(GetLinguMutex());
  return wrapper_.StartOptionDialog(window);
}

// Null is the answer whichever add-in is selected, so callers have to test for it. The same goes
// for the two getters below.
XHyphenatorRef OtherLingu::getHyphenator() {
  HqGuard guard(GetLinguMutex());
  return nullptr;
}

XSpellCheckerRef OtherLingu::getSpellChecker() {
  HqGuard guard(GetLinguMutex());
  return nullptr;
}

XThesaurusRef OtherLingu::getThesaurus() {
  HqGuard guard(GetLinguMutex());
  return nullptr;
}

int16_t OtherLingu::addWord(int32_t number, const HqString& word, int16_t language) {
  HqGuard guard(GetLinguMutex());
  // The interface carries an HqString while the wrapper takes a String, hence the conversion.
  return wrapper_.AddWord(number, HqStringToString(word), language);
}

HqString OtherLingu::getImplementationName() {
  HqGuard guard(GetLinguMutex());
  return kImplementationName;
}

// Takes the lock three deep, since both functions that supply the names lock it as well.
bool OtherLingu::supportsService(const HqString& name) {
  HqGuard guard(GetLinguMutex());
  return SupportsServiceName(getSupportedServiceNames(), name);
}

Sequence<HqString> OtherLingu::getSupportedServiceNames() {
  HqGuard guard(GetLinguMutex());
  return getSupportedServiceNames_Static();
}

Sequence<HqString> OtherLingu::getSupportedServiceNames_Static() {
  HqGuard guard(GetLinguMutex());
  return {HqString(kServiceName)};
}

Sequence<XTypeClassRef> OtherLingu::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

// Takes no lock itself; getIdlClasses calls it with the lock held. All instances share the one
// description otherLinguClass.
XTypeClassRef OtherLingu::getStaticIdlClass() {
  return GetStaticIdlClass(otherLinguClass, "quelmar.lingu.OtherLingu",
                           {ReflectionOf<XOtherLingu>("XOtherLingu"),
                            ReflectionOf<XOtherLingu2>("XOtherLingu2"),
                            ReflectionOf<XServiceInfo>("XServiceInfo")});
}

XInterfaceRef OtherLingu_CreateInstance(const XMultiServiceFactoryRef&) {
  // The cast names one interface base as the way to XInterfaceRef, because the object has several.
  // The destructor is protected, so the object's life is ended through its references and not by a
  // delete from outside.
  return XInterfaceRef(static_cast<XOtherLingu*>(new OtherLingu()));
}

// Registration and the factory below take the names from the same constants and must go on doing
// so, or the host would ask for a name the factory doesn't match.
bool OtherLingu_writeRegEntry(const XRegistryKeyIfc* key) {
  return WriteServiceRegEntry(key, OtherLingu::kImplementationName,
                              OtherLingu::getSupportedServiceNames_Static());
}

XInterfaceIfc OtherLingu_getFactory(const char16_t* implementationName,
                                    const XMultiServiceFactoryIfc* serviceManager,
                                    const XRegistryKeyIfc*) {
  return GetServiceFactory(implementationName, serviceManager, OtherLingu::kImplementationName,
                           OtherLingu_CreateInstance, OtherLingu::getSupportedServiceNames_Static(),
                           false);
}
