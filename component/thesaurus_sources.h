// Which source answers a thesaurus request, and the place where the outside
// German engine's thesaurus plugs in.
#pragma once

#include "host/interfaces/linguistic.h"
#include "host/runtime/sequence.h"
#include "host/tools/string.h"

// The outside German engine's thesaurus. Its wrapper installs one with
// SetOutsideGermanThesaurus when that engine is present; while none is
// installed, German requests go to the built-in thesaurus, as the spelling
// services do.
class OutsideGermanThesaurus {
 public:
  virtual Sequence<XMeaningRef> GetMeanings(const String& word, short language) = 0;
  virtual Sequence<HqString> GetSynonyms(const String& word, short language, const String& meaning) = 0;

 protected:
  ~OutsideGermanThesaurus() = default;
};

// Installs (or with null removes) the outside German engine's thesaurus;
// the caller keeps it alive while it is installed.
void SetOutsideGermanThesaurus(OutsideGermanThesaurus* thesaurus);

enum class ThesaurusSource { BuiltIn, OutsideGerman };

// The source for a language under the current options: the outside German
// engine for 0x0407 and 0x0807 unless IsGermanPreReform is set and when it
// is installed, else the built-in thesaurus. Sets german to the installed
// engine when that is the answer.
ThesaurusSource ChooseThesaurusSource(short language, OutsideGermanThesaurus*& german);
