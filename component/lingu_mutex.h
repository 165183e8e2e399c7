// The component layer's mutexes. The lingu mutex is the outermost lock:
// every public method of every service and result object holds it for its
// whole body. The proofing wrapper's (KOB) and the outside German engine
// wrapper's (DM) mutexes, which also guard their word caches, are only
// ever taken while it is held.
#pragma once

#include "host/runtime/mutex.h"

HqMutex& GetLinguMutex();
HqMutex& GetKobMutex();
HqMutex& GetDmMutex();
