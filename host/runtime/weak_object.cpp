/*
 * Supplies the shared counting and identity behaviour of component objects, and the class
 * descriptions built on it. Classes with several interface parts forward their counting here and
 * pass identifiers they don't know down to HqWeakObject::queryInterface. That gives one answer for
 * XInterface whichever part was asked, which HqSameObject relies on.
 */
#include "host/runtime/weak_object.h"

#include <string>

#include "host/runtime/mutex.h"

// Out of line: the virtual destructor deletes the whole object, whichever
// base this part is.
void HqWeakObject::release() {
  // The decrement is atomic, so just one thread sees zero and deletes.
  if (--count_ == 0) delete this;
}

bool HqWeakObject::queryInterface(Qid id, XInterfaceRef& out) {
  out.clear();
  if (id == XInterface::getQid()) out = XInterfaceRef(static_cast<XInterface*>(this));
  return out.is();
}

// The address is that of the HqWeakObject part, so a caller must cast the void pointer back to
// that type first.
void* HqWeakObject::getImplementation(Reflection*) { return this; }

Sequence<XTypeClassRef> HqWeakObject::getIdlClasses() { return {getStaticIdlClass()}; }

XTypeClassRef HqWeakObject::getStaticIdlClass() {
  HqGuard guard(HqMutex::getGlobalMutex());
  static XTypeClassRef description = createStandardClass("HqWeakObject", nullptr, {});
  return description;
}

bool HqSameObject(XInterface* a, XInterface* b) {
  // Two nulls count as the same object, a null and an object do not.
  if (a == nullptr || b == nullptr) return a == b;
  XInterfaceRef ia, ib;
  a->queryInterface(XInterface::getQid(), ia);
  b->queryInterface(XInterface::getQid(), ib);
  return ia.get() == ib.get();
}

namespace {

class StandardClass : public HqWeakObject, public XTypeClass {
 public:
  StandardClass(std::string name, XTypeClassRef base, std::vector<Reflection> interfaces)
      : name_(std::move(name)), base_(std::move(base)), interfaces_(std::move(interfaces)) {}
  HQ_WEAK_OBJECT_FORWARDS {
    out.clear();
    if (id == XTypeClass::getQid()) {
      // Must be the XTypeClass part, because Ref::query casts it down to that type.
      out = XInterfaceRef(static_cast<XTypeClass*>(this));
      return true;
    }
    return HqWeakObject::queryInterface(id, out);
  }
  std::string getName() override { return name_; }
  XTypeClassRef getBaseClass() override { return base_; }
  Sequence<Reflection> getInterfaces() override {
    return Sequence<Reflection>(interfaces_.begin(), interfaces_.end());
  }

 private:
  std::string name_;
  // Counted, so a description keeps its whole chain of base classes alive.
  XTypeClassRef base_;
  std::vector<Reflection> interfaces_;
};

}  // namespace

XTypeClassRef createStandardClass(const std::string& name, const XTypeClassRef& base,
                                  const std::vector<Reflection>& interfaces) {
  return XTypeClassRef(static_cast<XTypeClass*>(new StandardClass(name, base, interfaces)));
}
