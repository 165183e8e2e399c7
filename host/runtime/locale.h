// The host's locale: ISO language code, ISO country code and a variant.
#pragma once

#include "host/runtime/strings.h"

struct Locale {
  HqString Language;
  HqString Country;
  HqString Variant;
  bool operator==(const Locale&) const = default;
};
