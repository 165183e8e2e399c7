#include "component/lingu_mutex.h"

// Function-local statics: the first call makes the mutex exactly once even
// when threads race to it.
HqMutex& GetLinguMutex() {
  static HqMutex mutex;
  return mutex;
}

HqMutex& GetKobMutex() {
  static HqMutex mutex;
  return mutex;
}

HqMutex& GetDmMutex() {
  static HqMutex mutex;
  return mutex;
}
