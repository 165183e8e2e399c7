// The host's process service manager: services of the host itself by name,
// and the services of a component library found through the registry in
// which the library registered them ("/" + implementation + "/QIV/SERVICES/"
// + service name) and made through the library's factory entry point.
#pragma once

#include <map>

#include "host/runtime/mutex.h"
#include "host/runtime/services.h"

using ComponentGetFactory = XInterfaceIfc (*)(const char16_t* implementationName,
                                              const XMultiServiceFactoryIfc* serviceManager,
                                              const XRegistryKeyIfc* registryKey);
using ComponentWriteRegEntry = bool (*)(const XRegistryKeyIfc* registryKey);

class HostServiceManager : public HqWeakObject, public XMultiServiceFactory {
 public:
  HostServiceManager();
  HQ_WEAK_OBJECT_FORWARDS;
  XInterfaceRef createInstance(const HqString& serviceName) override;

  // A service the host offers itself, answered as the same object each time.
  void addHostService(const HqString& serviceName, const XInterfaceRef& object);
  // Registers a component library; false when its registration fails.
  bool registerLibrary(ComponentWriteRegEntry writeRegEntry, ComponentGetFactory getFactory);
  XRegistryKeyRef registry() const { return registry_; }

 private:
  HqMutex mutex_;
  XRegistryKeyRef registry_;
  ComponentGetFactory getFactory_ = nullptr;
  std::map<HqString, XInterfaceRef> hostServices_;
  std::map<HqString, XSingleServiceFactoryRef> factories_;  // by implementation name
};
