// The linguistic properties service: the 23 options of LinguOptions as
// named properties. Making it arranges that the options are saved to the
// configuration registry when the host's desktop is disposed.
#pragma once

#include "component/app_exit_listener.h"
#include "component/frame.h"
#include "component/options.h"
#include "host/interfaces/properties.h"

// Instances hold no option values, only a reference to the shared record, so making several of
// them is harmless to the values. The protected destructor keeps outside code from deleting one
// directly or putting it on the stack; its references decide how long it lives.
class LinguProps : public XPropertySet, public HqWeakObject {
 public:
  static constexpr const char16_t* kImplementationName = u"quelmar.lingu.LinguProps";
  static constexpr const char16_t* kServiceName = u"com.zel.vorn.linguistic.LinguProperties";

  LinguProps();
  HQ_WEAK_OBJECT_FORWARDS;
  XPropertySetInfoRef getPropertySetInfo() override;
  void setPropertyValue(const HqString& name, const XobAny& value) override;
  XobAny getPropertyValue(const HqString& name) override;
  void addPropertyChangeListener(const HqString&, const XPropertyChangeListenerRef&) override;
  void removePropertyChangeListener(const HqString&, const XPropertyChangeListenerRef&) override;
  void addVetoableChangeListener(const HqString&, const XVetoableChangeListenerRef&) override;
  void removeVetoableChangeListener(const HqString&, const XVetoableChangeListenerRef&) override;

  // These three are virtuals introduced here, not overrides: the class has no XServiceInfo base,
  // unlike OtherLingu.
  virtual HqString getImplementationName();
  virtual bool supportsService(const HqString& name);
  virtual Sequence<HqString> getSupportedServiceNames();
  static Sequence<HqString> getSupportedServiceNames_Static();
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

  // Is given the options and not the LinguProps, so it doesn't depend on the service object still
  // being there at exit.
  class MyAppExitLstnr : public AppExitLstnr {
   public:
    explicit MyAppExitLstnr(LinguOptions& options) : options_(options) {}
    void AtExit() override;

   private:
    LinguOptions& options_;
  };

 protected:
  ~LinguProps() override = default;

 private:
  // Counted reference to the listener that the constructor makes.
  Ref<XEventListener> exitListener_;
  // Declared after exitListener_ and therefore bound after it. Making the listener in the
  // constructor's initializer list would use this reference before it is bound.
  LinguOptions& options_;
};

XInterfaceRef LinguProps_CreateInstance(const XMultiServiceFactoryRef& serviceManager);
bool LinguProps_writeRegEntry(const XRegistryKeyIfc* key);
XInterfaceIfc LinguProps_getFactory(const char16_t* implementationName,
                                    const XMultiServiceFactoryIfc* serviceManager,
                                    const XRegistryKeyIfc* registryKey);
