// Type descriptions of component classes.
#pragma once

#include <string>
#include <vector>

#include "host/runtime/interface.h"
#include "host/runtime/sequence.h"

// What an interface says of itself: its name and identifier.
struct Reflection {
  const char* name;
  Qid id;
};

class XTypeClass : public XInterface {
 public:
  static Qid getQid() { return 0x02; }
  virtual std::string getName() = 0;
  virtual Ref<XTypeClass> getBaseClass() = 0;
  virtual Sequence<Reflection> getInterfaces() = 0;
};
using XTypeClassRef = Ref<XTypeClass>;

// A description of a class with a base class and its interfaces.
XTypeClassRef createStandardClass(const std::string& name, const XTypeClassRef& base,
                                  const std::vector<Reflection>& interfaces);

// The reflection of an interface type.
template <class T>
Reflection ReflectionOf(const char* name) {
  return Reflection{name, T::getQid()};
}
