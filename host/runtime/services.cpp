/*
 * Implements an in-memory registry tree, factories that wrap a creation function, and the slot for
 * the process service manager. A registry path is resolved one part per key, each key locking
 * itself and passing the rest to its child. A one-instance factory stores the first object it
 * makes, while the other kind calls the creation function at every request. The manager slot has
 * its own mutex, apart from those of keys and factories.
 */
#include "host/runtime/services.h"

#include <mutex>

#include "host/runtime/mutex.h"

namespace {

// A registry key of the memory registry; subkeys are owned by their parent.
class MemoryKey : public HqWeakObject, public XRegistryKey {
 public:
  explicit MemoryKey(HqString name) : name_(std::move(name)) {}
  HQ_WEAK_OBJECT_FORWARDS {
    out.clear();
    if (id == XRegistryKey::getQid()) {
      // The cast picks one of the object's two XInterface parts. It must be the one inside
      // XRegistryKey, since Ref::query casts the answer back down to that type.
      out = XInterfaceRef(static_cast<XRegistryKey*>(this));
      return true;
    }
    return HqWeakObject::queryInterface(id, out);
  }
  // No lock is needed, as the name is set in the constructor and never changes.
  HqString getKeyName() override { return name_; }
  XRegistryKeyRef openKey(const HqString& path) override { return walk(path, false); }
  XRegistryKeyRef createKey(const HqString& path) override { return walk(path, true); }
  Sequence<HqString> getKeyNames() override {
    HqGuard guard(mutex_);
    Sequence<HqString> names;
    for (auto& [name, key] : children_) names.push_back(name);
    return names;
  }
  bool hasValue() override {
    HqGuard guard(mutex_);
    return hasValue_;
  }
  HqString getStringValue() override {
    HqGuard guard(mutex_);
    return value_;
  }
  void setStringValue(const HqString& value) override {
    HqGuard guard(mutex_);
    value_ = value;
    // Kept apart from the text so that a key set to an empty string still counts as having a
    // value.
    hasValue_ = true;
  }

 private:
  // Takes the first part of the path and leaves the rest to the subkey. For "a/b" the head is "a"
  // and the subkey receives "/b", whose leading slash it skips. An empty path, or one of slashes
  // only, answers this key. The lock is held during the descent, so locks are taken from parent to
  // child; a subkey calling up to its parent would break that order.
  XRegistryKeyRef walk(const HqString& path, bool create) {
    HqGuard guard(mutex_);
    size_t begin = 0;
    while (begin < path.size() && path[begin] == u'/') ++begin;
    if (begin == path.size()) return XRegistryKeyRef(static_cast<XRegistryKey*>(this));
    size_t end = path.find(u'/', begin);
    HqString head = path.substr(begin, end == HqString::npos ? HqString::npos : end - begin);
    auto it = children_.find(head);
    if (it == children_.end()) {
      if (!create) return nullptr;
      // The map's reference takes the new key's first count, which keeps it alive as long as this
      // key.
      it = children_.emplace(head, XRegistryKeyRef(static_cast<XRegistryKey*>(new MemoryKey(head))))
               .first;
    }
    if (end == HqString::npos) return it->second;
    return create ? it->second->createKey(path.substr(end)) : it->second->openKey(path.substr(end));
  }

  HqMutex mutex_;
  HqString name_;
  std::map<HqString, XRegistryKeyRef> children_;
  HqString value_;
  bool hasValue_ = false;
};

class Factory : public HqWeakObject, public XSingleServiceFactory {
 public:
  // The manager owns its factories, so a factory only points to it.
  Factory(XMultiServiceFactory* manager, ComponentInstantiation create, bool oneInstance)
      : manager_(manager), create_(create), oneInstance_(oneInstance) {}
  HQ_WEAK_OBJECT_FORWARDS {
    out.clear();
    if (id == XSingleServiceFactory::getQid()) {
      out = XInterfaceRef(static_cast<XSingleServiceFactory*>(this));
      return true;
    }
    return HqWeakObject::queryInterface(id, out);
  }
  XInterfaceRef createInstance() override {
    // The temporary reference holds a count on the manager for the length of the call.
    if (!oneInstance_) return create_(XMultiServiceFactoryRef(manager_));
    {
      HqGuard guard(mutex_);
      if (instance_.is()) return instance_;
    }
    // Made without holding the factory's lock: making a component takes the
    // component's own locks, and a thread holding those may be asking this
    // factory. When two threads race, the first object published wins.
    XInterfaceRef made = create_(XMultiServiceFactoryRef(manager_));
    // The guard is declared after made, so it unlocks first, and an object that lost the race is
    // released outside the lock. If creation gave null, nothing is stored and the next request
    // tries again.
    HqGuard guard(mutex_);
    if (!instance_.is()) instance_ = made;
    return instance_;
  }

 private:
  HqMutex mutex_;
  XMultiServiceFactory* manager_;
  ComponentInstantiation create_;
  bool oneInstance_;
  XInterfaceRef instance_;
};

std::mutex& managerMutex() {
  static std::mutex m;
  return m;
}

XMultiServiceFactoryRef& managerSlot() {
  static XMultiServiceFactoryRef manager;
  return manager;
}

}  // namespace

XRegistryKeyRef HqCreateMemoryRegistry() {
  return XRegistryKeyRef(static_cast<XRegistryKey*>(new MemoryKey(u"")));
}

XSingleServiceFactoryRef createOneInstanceFactory(const XMultiServiceFactoryRef& manager,
                                                  const HqString&, ComponentInstantiation create,
                                                  const Sequence<HqString>&) {
  if (create == nullptr) return nullptr;
  return XSingleServiceFactoryRef(new Factory(manager.get(), create, true));
}

XSingleServiceFactoryRef createSingleFactory(const XMultiServiceFactoryRef& manager,
                                             const HqString&, ComponentInstantiation create,
                                             const Sequence<HqString>&) {
  if (create == nullptr) return nullptr;
  return XSingleServiceFactoryRef(new Factory(manager.get(), create, false));
}

// The copy is made under the lock, so the caller's count is taken before another thread can
// replace the manager.
XMultiServiceFactoryRef getProcessServiceManager() {
  std::lock_guard<std::mutex> lock(managerMutex());
  return managerSlot();
}

void setProcessServiceManager(const XMultiServiceFactoryRef& manager) {
  // Holds the previous manager until the lock is gone. Its last release may run a destructor that
  // asks for the manager again, and std::mutex cannot be taken twice by one thread.
  XMultiServiceFactoryRef old;
  {
    std::lock_guard<std::mutex> lock(managerMutex());
    old = managerSlot();
    managerSlot() = manager;
  }
}
