#include "host/runtime/mutex.h"

HqMutex& HqMutex::getGlobalMutex() {
  // A function-local static is made once even when threads race to it.
  static HqMutex global;
  return global;
}
