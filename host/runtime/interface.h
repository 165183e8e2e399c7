// The host runtime's component model: interface identifiers, the base
// interface and counted interface references.
//
// Every interface derives from XInterface and names its identifier with a
// static getQid(). A reference Ref<T> holds one count on the object; made
// from a reference to another interface, it asks the object for T and is
// null when the object does not offer it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

using Qid = uint32_t;

class XInterface;
template <class T>
class Ref;
using XInterfaceRef = Ref<XInterface>;

struct Reflection;

class XInterface {
 public:
  static Qid getQid() { return 0x01; }
  virtual void acquire() = 0;
  virtual void release() = 0;
  virtual bool queryInterface(Qid id, XInterfaceRef& out) = 0;
  virtual void* getImplementation(Reflection* reflection) = 0;

 protected:
  ~XInterface() = default;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : object_(object) {
    if (object_ != nullptr) object_->acquire();
  }
  Ref(const Ref& other) : Ref(other.object_) {}
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  // From a reference to a derived interface: no query needed.
  template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
  // From a reference to another interface: asks the object for T.
  template <class U>
    requires(!std::is_convertible_v<U*, T*>)
  explicit Ref(const Ref<U>& other) {
    if (other.get() != nullptr) *this = query(other.get());
  }
  ~Ref() {
    if (object_ != nullptr) object_->release();
  }
  Ref& operator=(Ref other) {
    std::swap(object_, other.object_);
    return *this;
  }

  // Asks an object for its T part; null when it offers none.
  static Ref query(XInterface* object);

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  bool is() const { return object_ != nullptr; }
  explicit operator bool() const { return object_ != nullptr; }
  void clear() { *this = Ref(); }
  // Gives up the count without releasing it (the host's raw interface form).
  T* detach() { return std::exchange(object_, nullptr); }

 private:
  T* object_ = nullptr;
};

template <class T>
Ref<T> Ref<T>::query(XInterface* object) {
  if (object == nullptr) return Ref();
  XInterfaceRef found;
  if (!object->queryInterface(T::getQid(), found) || found.get() == nullptr) return Ref();
  return Ref(static_cast<T*>(found.get()));
}

// Two references name the same object when their XInterface answers agree.
bool HqSameObject(XInterface* a, XInterface* b);
template <class A, class B>
bool HqSameObject(const Ref<A>& a, const Ref<B>& b) {
  return HqSameObject(static_cast<XInterface*>(a.get()), static_cast<XInterface*>(b.get()));
}
