// The one process-wide record of the linguistic options, read once from
// the configuration registry under "Linguistic/" (each missing key made with
// its default) and written back by save, which only the properties
// service's exit listener calls.
#pragma once

#include <cstdint>

#include "host/runtime/services.h"
#include "host/tools/string.h"

struct SpellCheckerOptions {
  bool IsSpellWithDigits : 1 = false;
  bool IsSpellUpperCase : 1 = false;
  bool IsSpellCapitalization : 1 = true;
  void load();
  void save();
};

struct HyphenatorOptions {
  int16_t HyphMinLeading = 2;
  int16_t HyphMinTrailing = 2;
  int16_t HyphMinWordLength = 0;
  void load();
  void save();
  void SetHyphMinLeading(int16_t value);
  void SetHyphMinTrailing(int16_t value);
  void SetHyphMinWordLength(int16_t value);
};

struct OtherLinguOptions {
  int16_t OtherLinguIndex = -1;
  bool IsStandardSpellChecker : 1 = false;
  bool IsStandardHyphenator : 1 = false;
  bool IsStandardThesaurus : 1 = false;
  void load();
  void save();
};

class LinguOptions : public SpellCheckerOptions, public HyphenatorOptions, public OtherLinguOptions {
 public:
  // The process's record: made on first use with the defaults, then load.
  static LinguOptions& GetOrCreate();
  // The defaults (DefaultLanguage: the application's language, else the
  // system's).
  LinguOptions();
  void load();
  void save();

  // The eleven switches of "MiscOptions" as the key's bits.
  uint32_t MiscBits() const;
  void SetMiscBits(uint32_t bits);

  int16_t DefaultLanguage = 0;
  bool IsWrapReverse : 1 = false;
  bool IsSpellSpecial : 1 = true;
  bool IsSpellWrapAround : 1 = false;
  bool IsSpellInAllLanguages : 1 = false;
  bool IsSpellAuto : 1 = false;
  bool IsSpellHide : 1 = false;
  bool IsHyphSpecial : 1 = true;
  bool IsHyphAuto : 1 = false;
  bool IsHyphWrapAround : 1 = false;
  bool IsHyphWithRequest : 1 = false;
  bool IsGermanPreReform : 1 = false;
};

namespace linguoptions {
// A registry value as an integer: the text as a decimal number truncated
// toward zero; false (the option keeps its value) when the text is no
// finite number within 32 bits.
bool ValueToInteger(const HqString& text, int32_t& value);
// The root key of the configuration registry; null when there is none.
XRegistryKeyRef RootKey();
}  // namespace linguoptions
