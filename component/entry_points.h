// The library's entry points for the host's component runtime: the
// registration of its services and their factories, in one fixed order.
#pragma once

#include "host/runtime/services.h"

#define LINGU_EXPORT extern "C" __attribute__((visibility("default")))

// True only when every service registered.
LINGU_EXPORT bool exService_writeRegEntry(const XRegistryKeyIfc* registryKey);
// The factory of the service with this implementation name; null for none.
LINGU_EXPORT XInterfaceIfc exService_getFactory(const char16_t* implementationName,
                                                const XMultiServiceFactoryIfc* serviceManager,
                                                const XRegistryKeyIfc* registryKey);
