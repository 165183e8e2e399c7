// What a service says of itself.
#pragma once

#include "host/runtime/interface.h"
#include "host/runtime/sequence.h"
#include "host/runtime/strings.h"

// An implementation's queryInterface must answer this identifier with its XServiceInfo part,
// because Ref::query casts the answer straight down to this class.
class XServiceInfo : public XInterface {
 public:
  static Qid getQid() { return 0x50; }
  virtual HqString getImplementationName() = 0;
  virtual bool supportsService(const HqString& name) = 0;
  virtual Sequence<HqString> getSupportedServiceNames() = 0;
};
using XServiceInfoRef = Ref<XServiceInfo>;
