// One meaning of a word that the thesaurus service found: its text, and on
// request its synonyms from the source that the options name at that time.
// Holds the shared thesaurus, so a meaning still answers after the service
// is gone.
#pragma once

#include "component/frame.h"
#include "component/lingu_wrapper.h"
#include "host/interfaces/linguistic.h"
#include "host/tools/string.h"

class Meaning : public XMeaning, public HqWeakObject {
 public:
  // index: the meaning's position among the word's meanings in the built-in
  // thesaurus, or -1.
  Meaning(const HqString& meaning, const String& word, short language, long index = -1);
  HQ_WEAK_OBJECT_FORWARDS;
  HqString getMeaning() override;
  Sequence<HqString> querySynonyms() override;
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

 private:
  lingu::component::LinguWrapper holder_;
  HqString meaning_;
  String word_;
  short language_;
  long index_;
};
