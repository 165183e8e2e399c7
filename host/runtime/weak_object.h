// The base of every component object: one reference count per object, the
// object deleting itself when it returns to zero, and the answer to the
// basic interface.
#pragma once

#include <atomic>

#include "host/runtime/interface.h"
#include "host/runtime/sequence.h"
#include "host/runtime/type_class.h"

class HqWeakObject : public XInterface {
 public:
  HqWeakObject() = default;
  HqWeakObject(const HqWeakObject&) = delete;
  HqWeakObject& operator=(const HqWeakObject&) = delete;

  void acquire() override { ++count_; }
  void release() override;
  bool queryInterface(Qid id, XInterfaceRef& out) override;
  void* getImplementation(Reflection* reflection) override;
  virtual Sequence<XTypeClassRef> getIdlClasses();

  static XTypeClassRef getStaticIdlClass();
  long referenceCount() const { return count_.load(); }

 protected:
  virtual ~HqWeakObject() = default;
  // A constructor that hands itself out keeps one count meanwhile, so that a
  // reference taken and dropped during construction does not delete it.
  void holdDuringConstruction() { ++count_; }
  void endConstructionHold() { --count_; }

 private:
  std::atomic<long> count_{0};
};

// The four XInterface operations of a class with several interface parts,
// all reaching its HqWeakObject part.
#define HQ_WEAK_OBJECT_FORWARDS                                                      \
  void acquire() override { HqWeakObject::acquire(); }                               \
  void release() override { HqWeakObject::release(); }                               \
  void* getImplementation(Reflection* reflection) override {                         \
    return HqWeakObject::getImplementation(reflection);                              \
  }                                                                                  \
  bool queryInterface(Qid id, XInterfaceRef& out) override
