// The frame that every service and result class of the component layer
// shares: the answer to queryInterface, the class description made once,
// the service information and the registration and factory functions.
#pragma once

#include <vector>

#include "host/interfaces/service_info.h"
#include "host/runtime/services.h"
#include "host/runtime/type_class.h"
#include "host/runtime/weak_object.h"

// Identifiers the frame writes as constants.
constexpr Qid kQidEventListener = 0x0c;
constexpr Qid kQidComponent = 0x0f;
constexpr Qid kQidPropertySet = 0x18;
constexpr Qid kQidServiceInfo = 0x50;
constexpr Qid kQidDictionaryAlias = 0x19d;  // answered by DictionaryVek with its XDictionary part

// Sets out to the part and answers true; for the queryInterface tables.
template <class Part, class Object>
bool AnswerPart(Object* object, XInterfaceRef& out) {
  out = XInterfaceRef(static_cast<XInterface*>(static_cast<Part*>(object)));
  return out.is();
}

// The class description, made once under the host's global mutex.
struct ClassDescription {
  XTypeClassRef description;
  bool made = false;
};
XTypeClassRef GetStaticIdlClass(ClassDescription& slot, const char* name,
                                const std::vector<Reflection>& interfaces);

// supportsService: exact comparison with every supported name.
bool SupportsServiceName(const Sequence<HqString>& supported, const HqString& name);

// The registration of a service: "/" + implementation + "/QIV/SERVICES" with
// one subkey per service name. False for a null key.
bool WriteServiceRegEntry(const XRegistryKeyIfc* key, const HqString& implementationName,
                          const Sequence<HqString>& serviceNames);

// The factory of a service when the name is its implementation name: one
// object for every request, or a new one per request (newPerRequest).
// Answered in the raw form (holding one count); null for another or a null
// name.
XInterfaceIfc GetServiceFactory(const char16_t* name, const XMultiServiceFactoryIfc* manager,
                                const HqString& implementationName, ComponentInstantiation create,
                                const Sequence<HqString>& serviceNames, bool newPerRequest);
