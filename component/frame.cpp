/*
 * Carries out what the service classes share: making a class description once, matching service
 * names, writing registry keys and creating factories. It keeps no state itself; a description
 * lives in the slot that the caller passes.
 */
#include "component/frame.h"

#include "host/runtime/mutex.h"

XTypeClassRef GetStaticIdlClass(ClassDescription& slot, const char* name,
                                const std::vector<Reflection>& interfaces) {
  HqGuard guard(HqMutex::getGlobalMutex());
  // Once the slot is filled, name and interfaces are ignored, so each class needs a slot of its
  // own that outlives the calls.
  if (!slot.made) {
    slot.description = createStandardClass(name, HqWeakObject::getStaticIdlClass(), interfaces);
    slot.made = true;
  }
  return slot.description;
}

bool SupportsServiceName(const Sequence<HqString>& supported, const HqString& name) {
  for (const HqString& s : supported)
    if (s == name) return true;
  return false;
}

bool WriteServiceRegEntry(const XRegistryKeyIfc* key, const HqString& implementationName,
                          const Sequence<HqString>& serviceNames) {
  if (key == nullptr) return false;
  XRegistryKeyRef root(const_cast<XRegistryKeyIfc*>(key));
  // For an implementation "X" the key is "/X/QIV/SERVICES". A failure further down leaves the
  // subkeys already made.
  XRegistryKeyRef services = root->createKey(u"/" + implementationName + u"/QIV/SERVICES");
  if (!services.is()) return false;
  for (const HqString& name : serviceNames)
    if (!services->createKey(name).is()) return false;
  return true;
}

XInterfaceIfc GetServiceFactory(const char16_t* name, const XMultiServiceFactoryIfc* manager,
                                const HqString& implementationName, ComponentInstantiation create,
                                const Sequence<HqString>& serviceNames, bool newPerRequest) {
  if (name == nullptr || HqString(name) != implementationName) return nullptr;
  XMultiServiceFactoryRef serviceManager(const_cast<XMultiServiceFactoryIfc*>(manager));
  XSingleServiceFactoryRef factory =
      newPerRequest ? createSingleFactory(serviceManager, implementationName, create, serviceNames)
                    : createOneInstanceFactory(serviceManager, implementationName, create, serviceNames);
  if (!factory.is()) return nullptr;
  // detach gives up the reference without releasing it, so the count passes to the caller, who
  // must release it.
  return static_cast<XInterface*>(factory.detach());
}
