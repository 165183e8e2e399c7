// Factories, registry keys and the process service manager of the host
// runtime.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/runtime/interface.h"
#include "host/runtime/sequence.h"
#include "host/runtime/strings.h"
#include "host/runtime/weak_object.h"

// A key of a registry: named subkeys below it and a string value.
class XRegistryKey : public XInterface {
 public:
  static Qid getQid() { return 0x20; }
  virtual HqString getKeyName() = 0;
  // The key at a relative path ("a/b"), null when it does not exist.
  virtual Ref<XRegistryKey> openKey(const HqString& relativePath) = 0;
  // The key at a relative path, made with its parents when missing; an
  // existing key is answered unchanged. Null when the path is not valid.
  virtual Ref<XRegistryKey> createKey(const HqString& relativePath) = 0;
  virtual Sequence<HqString> getKeyNames() = 0;
  virtual bool hasValue() = 0;
  virtual HqString getStringValue() = 0;
  virtual void setStringValue(const HqString& value) = 0;
};
using XRegistryKeyRef = Ref<XRegistryKey>;
using XRegistryKeyIfc = XRegistryKey;

class XSimpleRegistry : public XInterface {
 public:
  static Qid getQid() { return 0x21; }
  virtual XRegistryKeyRef getRootKey() = 0;
};
using XSimpleRegistryRef = Ref<XSimpleRegistry>;

// A registry held in memory only: the registry of the library's services.
XRegistryKeyRef HqCreateMemoryRegistry();

class XSingleServiceFactory : public XInterface {
 public:
  static Qid getQid() { return 0x22; }
  virtual XInterfaceRef createInstance() = 0;
};
using XSingleServiceFactoryRef = Ref<XSingleServiceFactory>;

class XMultiServiceFactory : public XInterface {
 public:
  static Qid getQid() { return 0x23; }
  // The object of a service name, null when no one offers it.
  virtual XInterfaceRef createInstance(const HqString& serviceName) = 0;
};
using XMultiServiceFactoryRef = Ref<XMultiServiceFactory>;
using XMultiServiceFactoryIfc = XMultiServiceFactory;

// The host's raw interface form: a pointer holding one count, or null.
using XInterfaceIfc = XInterface*;
inline bool QIV_isNull(XInterfaceIfc ifc) { return ifc == nullptr; }

using ComponentInstantiation = XInterfaceRef (*)(const XMultiServiceFactoryRef& serviceManager);

// A factory that makes its object at the first request and answers that
// same object to every later one.
XSingleServiceFactoryRef createOneInstanceFactory(const XMultiServiceFactoryRef& serviceManager,
                                                  const HqString& implementationName,
                                                  ComponentInstantiation create,
                                                  const Sequence<HqString>& serviceNames);
// A factory that makes a new object for every request.
XSingleServiceFactoryRef createSingleFactory(const XMultiServiceFactoryRef& serviceManager,
                                             const HqString& implementationName,
                                             ComponentInstantiation create,
                                             const Sequence<HqString>& serviceNames);

// The process service manager, set by the host before it uses a component.
XMultiServiceFactoryRef getProcessServiceManager();
void setProcessServiceManager(const XMultiServiceFactoryRef& manager);
