/*
 * Creates services by name, trying the host's own objects first and then a component library. For
 * the library, the registry gives the implementation name, and that name gives a factory, which is
 * cached. The lock covers the maps and the search but is released around calls into the library.
 */
#include "host/framework/service_manager.h"

HostServiceManager::HostServiceManager() : registry_(HqCreateMemoryRegistry()) {}

bool HostServiceManager::queryInterface(Qid id, XInterfaceRef& out) {
  out.clear();
  if (id == XMultiServiceFactory::getQid()) {
    out = XInterfaceRef(static_cast<XMultiServiceFactory*>(this));
    return true;
  }
  return HqWeakObject::queryInterface(id, out);
}

void HostServiceManager::addHostService(const HqString& serviceName, const XInterfaceRef& object) {
  HqGuard guard(mutex_);
  // A second object under the same name replaces the first.
  hostServices_[serviceName] = object;
}

bool HostServiceManager::registerLibrary(ComponentWriteRegEntry writeRegEntry,
                                         ComponentGetFactory getFactory) {
  if (writeRegEntry == nullptr || getFactory == nullptr) return false;
  // The library writes its keys before the lock is taken. One entry point is kept, so a later
  // successful registration replaces it.
  if (!writeRegEntry(registry_.get())) return false;
  HqGuard guard(mutex_);
  getFactory_ = getFactory;
  return true;
}

XInterfaceRef HostServiceManager::createInstance(const HqString& serviceName) {
  HqString implementation;
  XSingleServiceFactoryRef factory;
  ComponentGetFactory getFactory = nullptr;
  {
    HqGuard guard(mutex_);
    auto host = hostServices_.find(serviceName);
    if (host != hostServices_.end()) return host->second;
    if (getFactory_ == nullptr || serviceName.empty()) return nullptr;
    for (const HqString& name : registry_->getKeyNames()) {
      // The first implementation with a key for the service wins.
      if (registry_->openKey(name + u"/QIV/SERVICES/" + serviceName).is()) {
        implementation = name;
        break;
      }
    }
    if (implementation.empty()) return nullptr;
    auto known = factories_.find(implementation);
    if (known != factories_.end()) factory = known->second;
    getFactory = getFactory_;
  }
  if (!factory.is()) {
    // Asked without the manager's lock: the library takes its own locks.
    XInterface* raw = getFactory(implementation.c_str(), this, registry_.get());
    XInterfaceRef answer(raw);
    if (raw != nullptr) raw->release();  // the raw form carried one count
    XSingleServiceFactoryRef made(answer);
    HqGuard guard(mutex_);
    auto known = factories_.find(implementation);
    // Another thread may have stored a factory while the lock was open; its factory is used and
    // ours dropped, so callers share one.
    if (known != factories_.end()) {
      factory = known->second;
    } else if (made.is()) {
      factories_[implementation] = made;
      factory = made;
    }
  }
  // A missing factory is not remembered, so the next request asks the library again.
  return factory.is() ? factory->createInstance() : nullptr;
}
